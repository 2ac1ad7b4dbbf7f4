// Bitboards and attack sets: the library's own machinery under move generation.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include "chess/types.h"

namespace chess {

using Bitboard = std::uint64_t;

constexpr Bitboard bit(Square sq)
{
    return Bitboard { 1 } << sq;
}
constexpr Bitboard file_a = 0x0101010101010101ULL;
constexpr Bitboard rank_1 = 0xFFULL;
constexpr Bitboard file_bb(int file)
{
    return file_a << file;
}
constexpr Bitboard rank_bb(int rank)
{
    return rank_1 << (8 * rank);
}

inline Square lowest_square(Bitboard bits)
{
    return std::countr_zero(bits);
}
inline Square pop_lowest(Bitboard& bits)
{
    Square sq = std::countr_zero(bits);
    bits &= bits - 1;
    return sq;
}
inline int count(Bitboard bits)
{
    return std::popcount(bits);
}
inline bool more_than_one(Bitboard bits)
{
    return (bits & (bits - 1)) != 0;
}

// Directions: the first four raise the square number, the last four lower it.
enum Direction { North, East, NorthEast, NorthWest, South, West, SouthWest, SouthEast };

using SquareTable = std::array<Bitboard, 64>;
extern const std::array<SquareTable, 8> ray_table;
extern const SquareTable knight_table;
extern const SquareTable king_table;
extern const std::array<SquareTable, 2> pawn_attack_table; // by colour: the squares a pawn attacks
extern const std::array<SquareTable, 64>
    between_table; // squares strictly between two aligned squares
extern const std::array<SquareTable, 64> line_table; // the whole line through two aligned squares

template <Direction direction> inline Bitboard ray_attacks(Square sq, Bitboard occupied)
{
    Bitboard ray = ray_table[direction][sq];
    if constexpr (direction <= NorthWest) {
        // The ray from h8 in a raising direction is empty, so the sentinel bit stops nothing.
        Bitboard blockers = (ray & occupied) | bit(63);
        return ray ^ ray_table[direction][std::countr_zero(blockers)];
    } else {
        Bitboard blockers = (ray & occupied) | bit(0);
        return ray ^ ray_table[direction][63 - std::countl_zero(blockers)];
    }
}

inline Bitboard rook_attacks(Square sq, Bitboard occupied)
{
    return ray_attacks<North>(sq, occupied) | ray_attacks<South>(sq, occupied)
        | ray_attacks<East>(sq, occupied) | ray_attacks<West>(sq, occupied);
}

inline Bitboard bishop_attacks(Square sq, Bitboard occupied)
{
    return ray_attacks<NorthEast>(sq, occupied) | ray_attacks<NorthWest>(sq, occupied)
        | ray_attacks<SouthWest>(sq, occupied) | ray_attacks<SouthEast>(sq, occupied);
}

inline Bitboard knight_attacks(Square sq)
{
    return knight_table[sq];
}
inline Bitboard king_attacks(Square sq)
{
    return king_table[sq];
}
inline Bitboard pawn_attacks(Color color, Square sq)
{
    return pawn_attack_table[static_cast<int>(color)][sq];
}
inline Bitboard between(Square a, Square b)
{
    return between_table[a][b];
}
inline Bitboard line(Square a, Square b)
{
    return line_table[a][b];
}

} // namespace chess
