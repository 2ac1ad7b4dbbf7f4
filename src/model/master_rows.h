// The rows of the master-moves page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace openings {

struct MasterMoveRow {
    std::string move; // SAN; also what a click plays
    std::uint64_t games = 0;
    std::string text; // "W:{:.0}% D:{:.0}% L:{:.0}%"
    bool operator==(const MasterMoveRow&) const = default;
};

// A master game of the explorer (value 100,000 plus its place among the top games) or a game of
// the library (its index, below 100,000: a library holds at most 3000 games).
inline constexpr std::size_t master_game_offset = 100'000;
struct MasterGameRow {
    std::string text;
    std::size_t value = 0;
    bool operator==(const MasterGameRow&) const = default;
};

}
