#include "model/piece_images.h"

#include <cstddef>

namespace views {
namespace {
    // The slot of a kind in the image order, which puts the rook before the minor pieces.
    int slot_of(chess::PieceType type)
    {
        switch (type) {
        case chess::PieceType::Pawn:
            return 0;
        case chess::PieceType::Rook:
            return 1;
        case chess::PieceType::Knight:
            return 2;
        case chess::PieceType::Bishop:
            return 3;
        case chess::PieceType::Queen:
            return 4;
        case chess::PieceType::King:
            return 5;
        }
        return 0;
    }
}

const std::string& PieceImages::of(chess::Piece piece) const
{
    return files[std::size_t(int(piece.color) * 6 + slot_of(piece.type))];
}

}
