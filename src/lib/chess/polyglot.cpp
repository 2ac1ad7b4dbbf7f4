/*
 * Hashes a position by XORing one table entry for each piece on its square, each castling right,
 * an en-passant file that can be used, and White being to move. The offsets and the numbering of
 * kinds fix which entry is meant, so changing either changes the keys.
 */
#include "chess/polyglot.h"

#include <array>
#include "chess/movegen.h"

namespace chess {
namespace {

    constexpr std::array<std::uint64_t, 781> random64 = {
#include "chess/polyglot_random.inc"
    };
    constexpr int castling_offset = 768;
    constexpr int en_passant_offset = 772;
    constexpr int white_to_move_offset = 780;

    bool can_take_en_passant(const Position& position)
    {
        for (Move move : legal_moves(position))
            if (move.is_en_passant())
                return true;
        return false;
    }

} // namespace

std::uint64_t polyglot_key(const Position& position)
{
    std::uint64_t key = 0;
    Bitboard occupied = position.occupied();
    while (occupied) {
        Square sq = pop_lowest(occupied);
        Piece piece = *position.piece_at(sq);
        // The two colours alternate within a type, Black first: a white king is 2 * 5 + 1 = 11,
        // and on e1 it uses entry 64 * 11 + 4 = 708.
        int kind = 2 * static_cast<int>(piece.type) + (piece.color == Color::White ? 1 : 0);
        key ^= random64[64 * kind + sq];
    }
    for (int right = 0; right < 4; ++right)
        if (position.castling_rights() & (1 << right))
            key ^= random64[castling_offset + right];
    if (position.en_passant_square() != no_square && can_take_en_passant(position))
        key ^= random64[en_passant_offset + file_of(position.en_passant_square())];
    if (position.side_to_move() == Color::White)
        key ^= random64[white_to_move_offset];
    return key;
}

} // namespace chess
