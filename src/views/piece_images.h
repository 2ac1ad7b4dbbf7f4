// The images of the twelve pieces of the chosen piece set, as the files they are drawn from.
#pragma once

#include <array>
#include <string>

namespace views {
// Index colour × 6 + kind: White then Black, each pawn, knight, bishop, rook, queen, king.
struct PieceImages {
    std::array<std::string, 12> files;
};
}
