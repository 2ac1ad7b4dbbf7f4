// One game read from PGN text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "chess/polyglot.h"
#include "chess/position.h"

namespace games {
struct PgnGame {
    std::string white; // "Name (Elo)" when an Elo was given; "Unknown" without a name
    std::string black;
    std::string result = "*";
    std::string year = "????";
    std::vector<std::string> moves; // never empty
    std::vector<std::uint64_t> position_hashes; // one per move: the position after it
    std::map<std::uint64_t, std::string> comments; // by number of move words before them
    std::map<std::uint64_t, std::string> variations;
    bool operator==(const PgnGame&) const = default;
};

// The key of `position_hashes`, by which the library's games are matched against a position:
// equal for positions that play the same.
inline std::uint64_t position_hash(const chess::Position& position)
{
    return chess::polyglot_key(position);
}
}
