/*
 * Turns the opening table's text into lines with cleaned names and counted moves, and finds the
 * line that best names a played sequence. The built-in table is parsed once and then shared by
 * reference.
 */
#include "openings/opening_lines.h"

#include <cctype>
#include "openings/scrambled.h"

namespace openings {

std::string clean_opening_name(std::string_view name)
{
    std::string cleaned(name);
    // Removes the words anywhere in the name, not just at its end, and searches again from the
    // front after each removal.
    for (std::string_view ending : { " opening", " defence", " defense", " game" })
        for (auto at = cleaned.find(ending); at != std::string::npos; at = cleaned.find(ending))
            cleaned.erase(at, ending.size());
    return cleaned;
}

OpeningLines parse_opening_lines(std::string_view table)
{
    OpeningLines lines;
    for (const auto& fields : opening_table_fields(table)) {
        OpeningLine line;
        line.moves = std::string(fields[0]);
        bool in_token = false;
        for (char c : line.moves) {
            bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
            // A move is counted where a token begins, so "e4 e5 Nf3" gives 3 and repeated blanks
            // add nothing.
            if (!blank && !in_token)
                ++line.move_count;
            in_token = !blank;
        }
        line.name = clean_opening_name(fields[1]);
        if (fields.size() >= 3)
            line.variation = std::string(fields[2]);
        lines.push_back(std::move(line));
    }
    return lines;
}

const OpeningLines& builtin_opening_lines()
{
    static const OpeningLines lines = parse_opening_lines(embedded_opening_table());
    return lines;
}

const OpeningLine* longest_opening_match(const OpeningLines& lines, std::string_view sequence)
{
    const OpeningLine* best = nullptr;
    for (const OpeningLine& line : lines) {
        std::string_view moves = line.moves;
        if (moves.size() > sequence.size() || !sequence.starts_with(moves))
            continue;
        // The match must end at a whole move: a line ending in "O-O" is also a prefix of "O-O-O",
        // but there the next character is '-' rather than a blank.
        if (moves.size() < sequence.size() && sequence[moves.size()] != ' ')
            continue;
        if (!best || line.move_count >= best->move_count)
            best = &line;
    }
    // Points into the caller's lines, so it is valid only while they live unchanged.
    return best;
}

}
