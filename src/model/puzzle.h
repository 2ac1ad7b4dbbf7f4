// One puzzle of the puzzle collection; the same ten fields are the CSV columns and the
// favourites table's columns, in this order.
#pragma once

#include <cstdint>
#include <string>

namespace puzzles {
struct Puzzle {
    std::string puzzle_id;
    std::string fen; // the position before the opponent's first move
    std::string moves; // UCI moves separated by blanks; the first is the opponent's
    std::int32_t rating = 0;
    std::int32_t rd = 0;
    std::int32_t popularity = 0;
    std::int32_t nb_plays = 0;
    std::string themes; // theme keys separated by blanks
    std::string game_url;
    std::string opening_tags; // family and variation names separated by blanks; may be empty
    bool operator==(const Puzzle&) const = default;
};
}
