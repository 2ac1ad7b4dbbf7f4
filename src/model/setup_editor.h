// The position-setup editor's state.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace board {

// Kinds 0 pawn, 1 knight, 2 bishop, 3 rook, 4 queen, 5 king; colours 0 White, 1 Black.
struct SetupPiece {
    std::uint8_t kind = 0;
    std::uint8_t color = 0;
    bool operator==(const SetupPiece&) const = default;
};

struct SetupEditor {
    std::map<std::uint8_t, SetupPiece> pieces; // an absent square is empty
    std::map<std::uint8_t, std::string> square_zones; // drop-zone id of each board square
    std::map<std::string, std::uint8_t> zone_squares; // the reverse of square_zones
    std::uint8_t selected_kind = 0;
    std::uint8_t selected_color = 0; // 0 White, 1 Black, 2 the eraser
    std::uint8_t side_to_move = 0;
    bool flipped = false;
};

}
