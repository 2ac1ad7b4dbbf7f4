// Page content streams: operators with their operands, one operation a line, and the text
// conversions that the simple fonts of a page need.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include "pdf/object.h"

namespace pdf {

class Content {
public:
    // "<operands> <operator>" on a line of its own.
    Content& op(std::string_view operator_name, std::initializer_list<Object> operands = {});

    Content& begin_text() { return op("BT"); }
    Content& end_text() { return op("ET"); }
    // `font` is the key of the font in the page's resources.
    Content& set_font(std::string font, double size);
    Content& fill_rgb(double red, double green, double blue);
    Content& move_text(double x, double y);
    Content& show_text(std::string bytes);

    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// UTF-8 text as the bytes of WinAnsiEncoding (Windows code page 1252). The Unicode isolation and
// embedding controls (U+2066 to U+2069, U+202A to U+202E) are dropped; every other character
// the encoding lacks, and every malformed byte, becomes "?".
std::string to_win_ansi(std::string_view utf8);

}
