/*
 * Builds the text of a page content stream by appending operations to one byte string. The named
 * methods wrap their arguments as PDF objects and pass them to op, which returns the same Content
 * so that calls can be chained. Text for show_text must already be in the font's encoding;
 * to_win_ansi makes such bytes from UTF-8.
 */
#include "pdf/content.h"

#include <array>
#include <cstdint>
#include <optional>
#include "base/utf8.h"

namespace pdf {
namespace {
    // Code points of the bytes 0x80 to 0x9F in code page 1252; 0 where the byte is unused.
    constexpr std::array<char32_t, 32> high_controls { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026,
        0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019,
        0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
        0x0178 };

    // ASCII and 0xA0 to 0xFF keep their value. Other codes are searched in the table, where the
    // index plus 0x80 is the byte: U+20AC sits at index 0 and becomes 0x80.
    std::optional<char> win_ansi_byte(char32_t code)
    {
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
            return static_cast<char>(code);
        for (std::size_t i = 0; i < high_controls.size(); ++i)
            if (high_controls[i] == code && code != 0)
                return static_cast<char>(0x80 + i);
        return std::nullopt;
    }

    bool is_direction_control(char32_t code)
    {
        return (code >= 0x2066 && code <= 0x2069) || (code >= 0x202A && code <= 0x202E);
    }
}

// PDF operators follow their operands, so fill_rgb(1, 0, 0) appends "1 0 0 rg".
Content& Content::op(std::string_view operator_name, std::initializer_list<Object> operands)
{
    for (const Object& operand : operands) {
        m_bytes += write_object(operand);
        m_bytes += ' ';
    }
    m_bytes += operator_name;
    m_bytes += '\n';
    return *this;
}

Content& Content::set_font(std::string font, double size)
{
    return op("Tf", { Name { std::move(font) }, size });
}

Content& Content::fill_rgb(double red, double green, double blue)
{
    return op("rg", { red, green, blue });
}

// Td moves relative to the start of the current text line, so successive calls add up.
Content& Content::move_text(double x, double y)
{
    return op("Td", { x, y });
}

Content& Content::show_text(std::string bytes)
{
    return op("Tj", { String { std::move(bytes) } });
}

std::string to_win_ansi(std::string_view utf8)
{
    std::string out;
    // Enough room, since a code point yields at most one output byte.
    out.reserve(utf8.size());
    // A malformed byte reads as U+FFFD, which the code page lacks: it becomes '?' as well.
    for (char32_t code : base::decode_utf8(utf8)) {
        if (is_direction_control(code))
            continue;
        out += win_ansi_byte(code).value_or('?');
    }
    return out;
}

}
