/*
 * Generates the legal moves of the side to move, and answers questions about mate, stalemate and
 * draws. legal_moves turns the side to move into a template argument, so the shifts and ranks in
 * generate are fixed at compile time for each colour. generate first finds the checkers and the
 * pinned pieces, then limits the moves of the other pieces to the squares that answer a check and,
 * for a pinned piece, to the line of its pin. No move is tried on the board; king steps, castling
 * and en passant test for attacks instead. perft, is_checkmate and is_stalemate rest on the
 * resulting list, while the remaining draw tests read the position or its keys directly.
 */
#include "chess/movegen.h"

#include <cassert>

namespace chess {
namespace {

    // Squares run from a1 = 0 to h8 = 63, so one rank ahead is 8 bits up for White and 8 bits down
    // for Black.
    template <Color us> constexpr Bitboard forward(Bitboard bits)
    {
        return us == Color::White ? bits << 8 : bits >> 8;
    }

    // Pawn captures towards the a-file and towards the h-file, as seen from White.
    template <Color us> constexpr Bitboard capture_west(Bitboard bits)
    {
        // The a-file is masked off first, because the shift would carry its pawns round to the
        // h-file. A white pawn on e4 (28) gives 28 + 7 = 35, which is d5.
        return us == Color::White ? (bits & ~file_bb(0)) << 7 : (bits & ~file_bb(0)) >> 9;
    }
    template <Color us> constexpr Bitboard capture_east(Bitboard bits)
    {
        return us == Color::White ? (bits & ~file_bb(7)) << 9 : (bits & ~file_bb(7)) >> 7;
    }

    void add_promotions(MoveList& moves, Square from, Square to)
    {
        moves.push_back(Move(from, to, Move::Kind::PromoteQueen));
        moves.push_back(Move(from, to, Move::Kind::PromoteRook));
        moves.push_back(Move(from, to, Move::Kind::PromoteBishop));
        moves.push_back(Move(from, to, Move::Kind::PromoteKnight));
    }

    // Adds the pawn moves ending on the targets, `step` being to - from.
    template <Color us>
    void add_pawn_moves(MoveList& moves, Bitboard targets, int step, Move::Kind kind)
    {
        // Targets on the last rank are split off here, so callers pass one set and an ordinary
        // kind; that kind is used only for the targets left over.
        constexpr Bitboard last_rank = rank_bb(us == Color::White ? 7 : 0);
        Bitboard promotions = targets & last_rank;
        targets &= ~last_rank;
        while (targets) {
            Square to = pop_lowest(targets);
            // The origin is worked back from the target: with a step of 16, the target e4 (28)
            // comes from e2 (12).
            moves.push_back(Move(to - step, to, kind));
        }
        while (promotions) {
            Square to = pop_lowest(promotions);
            add_promotions(moves, to - step, to);
        }
    }

    // Looks outwards from the square as each kind of piece in turn: if a knight on sq would hit an
    // enemy knight, that knight hits sq. Pawns attack one way only, so the pattern used is that of
    // our own pawn.
    template <Color us>
    bool is_attacked_by_them(const Position& position, Square sq, Bitboard occupied)
    {
        constexpr Color them = ~us;
        Bitboard queens = position.pieces(them, PieceType::Queen);
        return (pawn_attacks(us, sq) & position.pieces(them, PieceType::Pawn))
            || (knight_attacks(sq) & position.pieces(them, PieceType::Knight))
            || (king_attacks(sq) & position.pieces(them, PieceType::King))
            || (bishop_attacks(sq, occupied) & (position.pieces(them, PieceType::Bishop) | queens))
            || (rook_attacks(sq, occupied) & (position.pieces(them, PieceType::Rook) | queens));
    }

    template <Color us> void generate(const Position& position, MoveList& moves)
    {
        constexpr Color them = ~us;
        constexpr int up = us == Color::White ? 8 : -8;
        constexpr Bitboard third_rank = rank_bb(us == Color::White ? 2 : 5);

        const Bitboard occupied = position.occupied();
        const Bitboard ours = position.pieces(us);
        const Bitboard theirs = position.pieces(them);
        const Square king = position.king_square(us);
        const Bitboard their_queens = position.pieces(them, PieceType::Queen);
        const Bitboard their_diagonals = position.pieces(them, PieceType::Bishop) | their_queens;
        const Bitboard their_lines = position.pieces(them, PieceType::Rook) | their_queens;

        // 1. Checkers and pinned pieces
        Bitboard checkers = position.attackers(king, them, occupied);
        Bitboard pinned = 0;
        // Only enemy pieces block these rays, so they pass through our own men and find each
        // slider that would attack the king without them. A sniper with nothing between is already
        // a checker.
        Bitboard snipers = (rook_attacks(king, theirs) & their_lines)
            | (bishop_attacks(king, theirs) & their_diagonals);
        while (snipers) {
            Square sniper = pop_lowest(snipers);
            // This counts on between() leaving out both ends, or the king and the sniper would be
            // blockers themselves. With two blockers, either may leave without opening the line.
            Bitboard blockers = between(king, sniper) & occupied;
            if (blockers && !more_than_one(blockers))
                pinned |= blockers & ours;
        }

        // 2. King moves, tested with the king off the board so that it cannot hide behind itself
        Bitboard without_king = occupied ^ bit(king);
        // With the king on e4 and a rook on e8, e3 looks shielded until the king's own bit is
        // gone. A protected enemy piece cannot be taken, since its protector attacks its square.
        Bitboard king_targets = king_attacks(king) & ~ours;
        while (king_targets) {
            Square to = pop_lowest(king_targets);
            if (!is_attacked_by_them<us>(position, to, without_king))
                moves.push_back(Move(king, to));
        }
        // No single capture or block answers two checkers, so the king moves already found are the
        // whole list. From here on there is at most one checker.
        if (more_than_one(checkers))
            return;

        // 3. Castling, never out of check nor through an attacked square
        if (!checkers) {
            constexpr CastlingRights short_right = us == Color::White ? white_short : black_short;
            constexpr CastlingRights long_right = us == Color::White ? white_long : black_long;
            constexpr Square home = us == Color::White ? 4 : 60;
            CastlingRights rights = position.castling_rights();
            // The right itself stands for king and rook being at home, so neither is looked up.
            // For White the king crosses f1 and lands on g1.
            if ((rights & short_right) && !(occupied & (bit(home + 1) | bit(home + 2)))
                && !is_attacked_by_them<us>(position, home + 1, occupied)
                && !is_attacked_by_them<us>(position, home + 2, occupied))
                moves.push_back(Move(home, home + 2, Move::Kind::Castling));
            // Three squares must be empty but only two unattacked: b1 or b8 is crossed by the rook
            // alone.
            if ((rights & long_right)
                && !(occupied & (bit(home - 1) | bit(home - 2) | bit(home - 3)))
                && !is_attacked_by_them<us>(position, home - 1, occupied)
                && !is_attacked_by_them<us>(position, home - 2, occupied))
                moves.push_back(Move(home, home - 2, Move::Kind::Castling));
        }

        // Out of check, a move must take the checker or step between it and the king.
        Bitboard allowed = ~ours;
        // A rook on e8 checking a king on e1 leaves e2 to e8 as targets. En passant can remove a
        // checker without landing on it, so step 6 looks at the checkers again.
        if (checkers)
            allowed &= checkers | between(king, lowest_square(checkers));

        // 4. Knights (a pinned knight never moves), bishops, rooks and queens
        Bitboard knights = position.pieces(us, PieceType::Knight) & ~pinned;
        while (knights) {
            Square from = pop_lowest(knights);
            Bitboard targets = knight_attacks(from) & allowed;
            while (targets)
                moves.push_back(Move(from, pop_lowest(targets)));
        }
        // Queens are in this set and in the rook set below, giving their diagonal moves here and
        // their straight ones there.
        Bitboard our_queens = position.pieces(us, PieceType::Queen);
        Bitboard diagonals = position.pieces(us, PieceType::Bishop) | our_queens;
        while (diagonals) {
            Square from = pop_lowest(diagonals);
            Bitboard targets = bishop_attacks(from, occupied) & allowed;
            // A pinned slider may still move along the pin, up to and including the capture of the
            // pinning piece.
            if (pinned & bit(from))
                targets &= line(king, from);
            while (targets)
                moves.push_back(Move(from, pop_lowest(targets)));
        }
        Bitboard lines = position.pieces(us, PieceType::Rook) | our_queens;
        while (lines) {
            Square from = pop_lowest(lines);
            Bitboard targets = rook_attacks(from, occupied) & allowed;
            if (pinned & bit(from))
                targets &= line(king, from);
            while (targets)
                moves.push_back(Move(from, pop_lowest(targets)));
        }

        // 5. Pawns: the free ones set-wise, the pinned ones along their pin
        Bitboard pawns = position.pieces(us, PieceType::Pawn);
        Bitboard free_pawns = pawns & ~pinned;
        Bitboard empty = ~occupied;
        Bitboard single = forward<us>(free_pawns) & empty;
        // This starts from single before allowed is applied, because a double step may block a
        // check that the single step does not. Passing through the third rank proves that the pawn
        // began on its second.
        Bitboard double_step = forward<us>(single & third_rank) & empty;
        add_pawn_moves<us>(moves, single & allowed, up, Move::Kind::Normal);
        add_pawn_moves<us>(moves, double_step & allowed, 2 * up, Move::Kind::DoublePush);
        add_pawn_moves<us>(
            moves, capture_west<us>(free_pawns) & theirs & allowed, up - 1, Move::Kind::Normal);
        add_pawn_moves<us>(
            moves, capture_east<us>(free_pawns) & theirs & allowed, up + 1, Move::Kind::Normal);

        // Each pinned pawn has its own pin line, so they go one at a time. A pawn pinned along a
        // file may still push, one pinned on a diagonal may only take the pinning piece, and one
        // pinned along a rank has no move.
        Bitboard pinned_pawns = pawns & pinned;
        while (pinned_pawns) {
            Square from = pop_lowest(pinned_pawns);
            Bitboard pin_line = line(king, from);
            Bitboard one = forward<us>(bit(from)) & empty;
            Bitboard two = forward<us>(one & third_rank) & empty;
            add_pawn_moves<us>(moves, one & allowed & pin_line, up, Move::Kind::Normal);
            add_pawn_moves<us>(moves, two & allowed & pin_line, 2 * up, Move::Kind::DoublePush);
            Bitboard captures = pawn_attacks(us, from) & theirs & allowed & pin_line;
            while (captures) {
                Square to = pop_lowest(captures);
                if (rank_of(to) == (us == Color::White ? 7 : 0))
                    add_promotions(moves, from, to);
                else
                    moves.push_back(Move(from, to));
            }
        }

        // 6. En passant: tested by lifting both pawns, which also catches the pin along the rank
        if (Square ep = position.en_passant_square(); ep != no_square) {
            // For White, ep on e6 (44) gives the pawn on e5 (36).
            Square captured = ep - up;
            if ((allowed & bit(ep)) || (checkers & bit(captured))) {
                // Our pawns that can take are those an enemy pawn on ep would attack.
                Bitboard candidates = pawn_attacks(them, ep) & pawns;
                while (candidates) {
                    Square from = pop_lowest(candidates);
                    // With our king on a5 and pawn on b5, their pawn on c5 and rook on h5, both
                    // pawns leave the rank at once and open it to the rook. The pin search does
                    // not find this, as their pawn stops its ray.
                    Bitboard after = (occupied ^ bit(from) ^ bit(captured)) | bit(ep);
                    if (!(rook_attacks(king, after) & their_lines)
                        && !(bishop_attacks(king, after) & their_diagonals))
                        moves.push_back(Move(from, ep, Move::Kind::EnPassant));
                }
            }
        }
    }

} // namespace

MoveList legal_moves(const Position& position)
{
    assert(count(position.pieces(position.side_to_move(), PieceType::King)) == 1);
    MoveList moves;
    if (position.side_to_move() == Color::White)
        generate<Color::White>(position, moves);
    else
        generate<Color::Black>(position, moves);
    return moves;
}

// Plays each move on the caller's position and takes it back before the next, so the position is
// unchanged on return.
std::uint64_t perft(Position& position, int depth)
{
    if (depth <= 0)
        return 1;
    MoveList moves = legal_moves(position);
    // At the last ply the length of the list is already the number of leaves, which holds because
    // it contains legal moves only.
    if (depth == 1)
        return static_cast<std::uint64_t>(moves.size());
    std::uint64_t nodes = 0;
    for (Move move : moves) {
        Undo undo = make_move(position, move);
        nodes += perft(position, depth - 1);
        unmake_move(position, move, undo);
    }
    return nodes;
}

bool is_checkmate(const Position& position)
{
    return position.is_check() && legal_moves(position).empty();
}

bool is_stalemate(const Position& position)
{
    return !position.is_check() && legal_moves(position).empty();
}

bool is_insufficient_material(const Position& position)
{
    Bitboard heavy = position.pieces(PieceType::Pawn) | position.pieces(PieceType::Rook)
        | position.pieces(PieceType::Queen);
    if (heavy)
        return false;
    Bitboard knights = position.pieces(PieceType::Knight);
    Bitboard bishops = position.pieces(PieceType::Bishop);
    int minors = count(knights | bishops);
    if (minors <= 1)
        return true;
    // a1 is bit 0 and lies in the mask. Bishops on c1 and f8 are both on dark squares, so the
    // second test finds none on light ones and the result is true, whichever side owns them.
    constexpr Bitboard dark_squares = 0xAA55AA55AA55AA55ULL;
    return knights == 0 && ((bishops & dark_squares) == 0 || (bishops & ~dark_squares) == 0);
}

bool is_fifty_move_draw(const Position& position)
{
    return position.halfmove_clock() >= 100;
}

int repetitions_of_last(std::span<const std::uint64_t> keys)
{
    if (keys.empty())
        return 0;
    int found = 0;
    // Stopping one short keeps the last key from matching itself: the keys A, B, A give 1.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        if (keys[i] == keys.back())
            ++found;
    return found;
}

} // namespace chess
