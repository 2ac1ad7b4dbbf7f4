/*
 * Applies one repeating-key XOR to files on disk and to a table compiled into the program. Both go
 * through scramble and differ in what follows: a file whose result is not valid UTF-8 is refused,
 * while the built-in table is repaired. The table's text can then be cut into lines and fields,
 * which are views into that text and not copies.
 */
#include "openings/scrambled.h"

#include <array>
#include <cstdint>
#include "base/files.h"
#include "base/utf8.h"

namespace openings {
namespace {
    constexpr std::array<std::uint8_t, 15> key = {
#include "openings/scramble_key.inc"
    };

    constexpr unsigned char scrambled_table[] = {
#include "opening_table.inc"
    };
}

std::string scramble(std::string_view bytes)
{
    std::string out(bytes);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ key[i % key.size()]);
    return out;
}

Result<std::string> read_scrambled_file(const std::filesystem::path& path)
{
    auto bytes = base::read_regular_file(path, max_scrambled_file_size);
    if (!bytes)
        return bytes;
    std::string text = scramble(*bytes);
    if (!base::is_valid_utf8(text))
        return fail("the file is not a scrambled text", path.string());
    return text;
}

std::string embedded_opening_table()
{
    std::string_view stored(reinterpret_cast<const char*>(scrambled_table), sizeof scrambled_table);
    return base::to_valid_utf8(scramble(stored));
}

// The fields point into `table`, so its text must outlive the result.
std::vector<std::vector<std::string_view>> opening_table_fields(std::string_view table)
{
    std::vector<std::vector<std::string_view>> lines;
    while (!table.empty()) {
        std::size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        // The npos case needs its own branch: npos + 1 wraps to 0, and the loop would start over
        // on the same text for ever.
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
