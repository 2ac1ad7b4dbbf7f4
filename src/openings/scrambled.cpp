#include "openings/scrambled.h"

#include <array>
#include <cstdint>
#include "base/files.h"

namespace openings {
namespace {
    constexpr std::array<std::uint8_t, 15> key = {
#include "openings/scramble_key.inc"
    };

    constexpr unsigned char scrambled_table[] = {
#include "opening_table.inc"
    };

    // The length of the valid UTF-8 sequence that starts at `index`, or 0 when none does.
    std::size_t utf8_sequence_length(std::string_view bytes, std::size_t index)
    {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
        unsigned char lead = byte(index);
        if (lead < 0x80)
            return 1;
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else
            return 0;
        if (index + length > bytes.size())
            return 0;
        if (byte(index + 1) < low || byte(index + 1) > high)
            return 0;
        for (std::size_t i = 2; i < length; ++i)
            if (byte(index + i) < 0x80 || byte(index + i) > 0xBF)
                return 0;
        return length;
    }
}

std::string scramble(std::string_view bytes)
{
    std::string out(bytes);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ key[i % key.size()]);
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = utf8_sequence_length(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = utf8_sequence_length(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::optional<std::string> read_scrambled_file(const std::filesystem::path& path)
{
    auto bytes = base::read_whole_file(path);
    if (!bytes)
        return std::nullopt;
    std::string text = scramble(*bytes);
    if (!is_valid_utf8(text))
        return std::nullopt;
    return text;
}

std::string embedded_opening_table()
{
    std::string_view stored(reinterpret_cast<const char*>(scrambled_table), sizeof scrambled_table);
    return lossy_utf8(scramble(stored));
}

std::vector<std::vector<std::string_view>> opening_table_fields(std::string_view table)
{
    std::vector<std::vector<std::string_view>> lines;
    while (!table.empty()) {
        std::size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view {} : table.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            std::size_t bar = line.find('|', start);
            fields.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
        if (fields.size() >= 2)
            lines.push_back(std::move(fields));
    }
    return lines;
}

}
