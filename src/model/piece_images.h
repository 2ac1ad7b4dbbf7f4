// The images of the chosen piece set, as the files they are drawn from (relative to the
// working directory); the toolkit reads a file only when it draws it.
#pragma once

#include <array>
#include <string>
#include "chess/types.h"

namespace views {

// Index colour × 6 + slot, White first, each colour in the order pawn, rook, knight, bishop,
// queen, king.
struct PieceImages {
    std::array<std::string, 12> files;
    const std::string& of(chess::Piece piece) const;
};

}
