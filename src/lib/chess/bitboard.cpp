/*
 * Builds the attack and alignment tables that the header's inline functions look up. Rays are made
 * first by walking each direction to the edge; the between and line tables are then cut or joined
 * from those rays, while knight, king and pawn tables come from lists of single steps. All are
 * computed at compile time, so no code can see them unfilled during start-up.
 */
#include "chess/bitboard.h"

namespace chess {
namespace {

    // Indexed by Direction, so both arrays must keep that enum's order: entry 3 is NorthWest, file
    // -1 and rank +1.
    constexpr int file_step[8] = { 0, 1, 1, -1, 0, -1, -1, 1 };
    constexpr int rank_step[8] = { 1, 0, 1, 1, -1, 0, -1, -1 };

    constexpr bool on_board(int file, int rank)
    {
        return file >= 0 && file < 8 && rank >= 0 && rank < 8;
    }

    // A ray leaves out its own square, so one that starts at the edge it points to is empty.
    constexpr std::array<SquareTable, 8> make_rays()
    {
        std::array<SquareTable, 8> rays {};
        for (int direction = 0; direction < 8; ++direction)
            for (Square sq = 0; sq < 64; ++sq) {
                Bitboard bits = 0;
                int file = file_of(sq) + file_step[direction];
                int rank = rank_of(sq) + rank_step[direction];
                for (; on_board(file, rank);
                     file += file_step[direction], rank += rank_step[direction])
                    bits |= bit(make_square(file, rank));
                rays[direction][sq] = bits;
            }
        return rays;
    }

    // File and rank are stepped separately, so a step off the h-file is dropped instead of
    // wrapping to the a-file of the next rank. A knight on a1 keeps only b3 and c2.
    template <std::size_t n> constexpr SquareTable make_leaper(const int (&steps)[n][2])
    {
        SquareTable table {};
        for (Square sq = 0; sq < 64; ++sq)
            for (const auto& step : steps) {
                int file = file_of(sq) + step[0];
                int rank = rank_of(sq) + step[1];
                if (on_board(file, rank))
                    table[sq] |= bit(make_square(file, rank));
            }
        return table;
    }

    constexpr int knight_steps[8][2] = { { 1, 2 }, { 2, 1 }, { 2, -1 }, { 1, -2 }, { -1, -2 },
        { -2, -1 }, { -2, 1 }, { -1, 2 } };
    constexpr int king_steps[8][2]
        = { { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 }, { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 } };
    constexpr int white_pawn_steps[2][2] = { { -1, 1 }, { 1, 1 } };
    constexpr int black_pawn_steps[2][2] = { { -1, -1 }, { 1, -1 } };

    // make_between() reads this during constant evaluation, which ray_table, being constinit but
    // not constexpr, would not allow.
    constexpr auto rays = make_rays();

    // between: the ray from a towards b, cut off at b; line: both rays through a and b, plus a.
    constexpr std::array<SquareTable, 64> make_between(bool whole_line)
    {
        // Pairs that share no rank, file or diagonal, and a square paired with itself, keep the
        // empty set.
        std::array<SquareTable, 64> table {};
        for (Square a = 0; a < 64; ++a)
            for (int direction = 0; direction < 8; ++direction) {
                Bitboard ray = rays[direction][a];
                for (Square b = 0; b < 64; ++b) {
                    if (!(ray & bit(b)))
                        continue;
                    if (whole_line) {
                        // Directions 0 to 3 have their opposites at 4 to 7 in the same order, such
                        // as East 1 and West 5.
                        int opposite = direction < 4 ? direction + 4 : direction - 4;
                        table[a][b] = ray | rays[opposite][a] | bit(a);
                    } else {
                        // From a1 to d1, the East ray b1-h1 loses e1-h1 and then d1, leaving b1
                        // and c1. Adjacent squares leave nothing.
                        table[a][b] = ray & ~rays[direction][b] & ~bit(b);
                    }
                }
            }
        return table;
    }

} // namespace

constinit const std::array<SquareTable, 8> ray_table = rays;
constinit const SquareTable knight_table = make_leaper(knight_steps);
constinit const SquareTable king_table = make_leaper(king_steps);
// Indexed by the colour's number, so White's table must come first.
constinit const std::array<SquareTable, 2> pawn_attack_table
    = { make_leaper(white_pawn_steps), make_leaper(black_pawn_steps) };
constinit const std::array<SquareTable, 64> between_table = make_between(false);
constinit const std::array<SquareTable, 64> line_table = make_between(true);

} // namespace chess
