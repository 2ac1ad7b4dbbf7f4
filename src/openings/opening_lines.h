// The built-in opening table, read once into its lines. Both opening lookups work from these
// lines: the label of the played move sequence and the map from positions to labels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace openings {

struct OpeningLine {
    std::string moves; // the first field as it stands: SAN moves separated by single blanks
    std::size_t move_count = 0; // its white-space separated tokens
    std::string name; // cleaned
    std::string variation; // empty when the line has none
    bool operator==(const OpeningLine&) const = default;
};
using OpeningLines = std::vector<OpeningLine>;

// The name without every " opening", then " defence", " defense" and " game" (as written: the
// removal is case-sensitive).
std::string clean_opening_name(std::string_view name);

// The lines of a table "moves|name|variation", in table order; lines with fewer than two fields
// are left out, fields after the third are ignored.
OpeningLines parse_opening_lines(std::string_view table);

// The built-in table's lines, unscrambled and parsed on first use.
const OpeningLines& builtin_opening_lines();

// The line naming the longest start of the move sequence: its moves are the whole sequence or
// the sequence begins with them and a blank. Of lines with equally many moves the later wins.
// None when no line matches.
const OpeningLine* longest_opening_match(const OpeningLines&, std::string_view sequence);

}
