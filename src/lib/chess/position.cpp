/*
 * Keeps the board in two forms at once, a code for each square and bitboards by type and by
 * colour, and plays moves on it. put, remove and move_piece change both forms together, so edits
 * go through them to keep the two in step. make_move saves in an Undo what the move alone cannot
 * tell, and unmake_move restores the position from it, so moves must be taken back in reverse
 * order. check_position judges whether a position set up piece by piece can be played from.
 */
#include "chess/position.h"

#include <algorithm>
#include <string>
#include <fmt/core.h>
#include "chess/uci.h"

namespace chess {
namespace {

    // The six types of one colour take codes 0 to 5 and those of the other 6 to 11, so code / 6
    // gives back the colour and code % 6 the type.
    constexpr std::uint8_t code_of(Piece piece)
    {
        return static_cast<std::uint8_t>(
            static_cast<int>(piece.color) * 6 + static_cast<int>(piece.type));
    }

    // Rights that survive a move touching the square: a king or rook leaving, or a rook taken.
    constexpr std::array<CastlingRights, 64> make_castling_masks()
    {
        std::array<CastlingRights, 64> masks {};
        masks.fill(all_castling_rights);
        // Squares 4, 7 and 0 are e1, h1 and a1; 60, 63 and 56 are e8, h8 and a8. A king's square
        // clears both rights of its side, a rook's square only one.
        masks[4] = all_castling_rights & ~(white_short | white_long);
        masks[7] = all_castling_rights & ~white_short;
        masks[0] = all_castling_rights & ~white_long;
        masks[60] = all_castling_rights & ~(black_short | black_long);
        masks[63] = all_castling_rights & ~black_short;
        masks[56] = all_castling_rights & ~black_long;
        return masks;
    }
    constexpr auto castling_masks = make_castling_masks();

    const char* color_name(Color color)
    {
        return color == Color::White ? "White" : "Black";
    }

    // Pieces beyond two knights, two bishops, two rooks and one queen must be promoted pawns. With
    // 7 pawns and 3 queens, 2 promotions are needed but only 1 pawn is gone, so the position is
    // refused.
    Result<void> check_material(const Position& position, Color color)
    {
        auto number = [&](PieceType type) { return count(position.pieces(color, type)); };
        int pawns = number(PieceType::Pawn);
        int promoted = std::max(0, number(PieceType::Knight) - 2)
            + std::max(0, number(PieceType::Bishop) - 2) + std::max(0, number(PieceType::Rook) - 2)
            + std::max(0, number(PieceType::Queen) - 1);
        if (pawns > 8)
            return fail(
                fmt::format("{} has {} pawns; at most 8 are possible", color_name(color), pawns));
        if (promoted > 8 - pawns)
            return fail(fmt::format("{} has more pieces than promotions of its missing pawns allow",
                color_name(color)));
        return {};
    }

    struct CastlingNeed {
        CastlingRight right;
        char letter;
        Square king;
        Square rook;
        Color color;
    };
    constexpr CastlingNeed castling_needs[] = {
        { white_short, 'K', 4, 7, Color::White },
        { white_long, 'Q', 4, 0, Color::White },
        { black_short, 'k', 60, 63, Color::Black },
        { black_long, 'q', 60, 56, Color::Black },
    };

} // namespace

Position::Position()
{
    // Code 0 is a real piece, so the array cannot simply be zeroed.
    m_board.fill(empty_code);
}

// The square must be empty, or the old piece's bits would stay set in its own bitboards.
void Position::put(Square sq, std::uint8_t code)
{
    m_board[sq] = code;
    m_by_type[code % 6] |= bit(sq);
    m_by_color[code / 6] |= bit(sq);
}

// The square must hold a piece: empty_code / 6 is 2, past the end of m_by_color.
void Position::remove(Square sq)
{
    std::uint8_t code = m_board[sq];
    m_board[sq] = empty_code;
    m_by_type[code % 6] &= ~bit(sq);
    m_by_color[code / 6] &= ~bit(sq);
}

void Position::move_piece(Square from, Square to)
{
    std::uint8_t code = m_board[from];
    Bitboard both = bit(from) | bit(to);
    m_board[from] = empty_code;
    m_board[to] = code;
    // Flipping both bits clears from and sets to in one step, which works only when to is empty.
    // Captured pieces are therefore removed first.
    m_by_type[code % 6] ^= both;
    m_by_color[code / 6] ^= both;
}

void Position::set_piece(Square sq, std::optional<Piece> piece)
{
    if (m_board[sq] != empty_code)
        remove(sq);
    if (piece)
        put(sq, code_of(*piece));
}

// Works backwards from the square. A white pawn hits e5 from d4 or f4, the squares a black pawn on
// e5 would hit, hence the pattern of the other colour. The occupied argument changes only the
// blockers; the attackers still come from the board.
Bitboard Position::attackers(Square sq, Color by, Bitboard occupied) const
{
    Bitboard queens = pieces(PieceType::Queen);
    Bitboard attackers = (pawn_attacks(~by, sq) & pieces(PieceType::Pawn))
        | (knight_attacks(sq) & pieces(PieceType::Knight))
        | (king_attacks(sq) & pieces(PieceType::King))
        | (bishop_attacks(sq, occupied) & (pieces(PieceType::Bishop) | queens))
        | (rook_attacks(sq, occupied) & (pieces(PieceType::Rook) | queens));
    return attackers & pieces(by);
}

bool Position::is_check() const
{
    return is_attacked(king_square(m_side), ~m_side);
}

Position start_position()
{
    Position position;
    constexpr PieceType back_rank[8] = { PieceType::Rook, PieceType::Knight, PieceType::Bishop,
        PieceType::Queen, PieceType::King, PieceType::Bishop, PieceType::Knight, PieceType::Rook };
    for (int file = 0; file < 8; ++file) {
        position.set_piece(make_square(file, 0), Piece { Color::White, back_rank[file] });
        position.set_piece(make_square(file, 1), Piece { Color::White, PieceType::Pawn });
        position.set_piece(make_square(file, 6), Piece { Color::Black, PieceType::Pawn });
        position.set_piece(make_square(file, 7), Piece { Color::Black, back_rank[file] });
    }
    // The side to move, the en-passant square and the counters already have their starting values
    // from the class defaults.
    position.set_castling_rights(all_castling_rights);
    return position;
}

// Reports the first problem found. The order matters, as step 3 needs the king that step 1 has
// shown to exist.
Result<void> check_position(const Position& position)
{
    // 1. One king each
    for (Color color : { Color::White, Color::Black }) {
        int kings = count(position.pieces(color, PieceType::King));
        if (kings != 1)
            return fail(fmt::format(
                "{} has {} kings; there must be exactly one", color_name(color), kings));
    }

    // 2. Pawns and material
    Bitboard end_ranks = rank_bb(0) | rank_bb(7);
    if (Bitboard misplaced = position.pieces(PieceType::Pawn) & end_ranks)
        return fail(fmt::format("a pawn stands on {}, on the first or last rank",
            square_name(lowest_square(misplaced))));
    for (Color color : { Color::White, Color::Black })
        if (auto material = check_material(position, color); !material)
            return material;

    // 3. The side that has just moved cannot have left its king in check
    Color mover = ~position.side_to_move();
    if (position.is_attacked(position.king_square(mover), position.side_to_move()))
        return fail(fmt::format("the side not to move ({}) is in check", color_name(mover)));

    // 4. Castling rights need the king and the rook on their first squares
    for (const CastlingNeed& need : castling_needs) {
        if (!(position.castling_rights() & need.right))
            continue;
        if (position.piece_at(need.king) != Piece { need.color, PieceType::King }
            || position.piece_at(need.rook) != Piece { need.color, PieceType::Rook })
            return fail(fmt::format("castling right '{}' needs the king on {} and the rook on {}",
                need.letter, square_name(need.king), square_name(need.rook)));
    }

    // 5. The en-passant square: passed over by a pawn of the side not to move, just now
    if (Square ep = position.en_passant_square(); ep != no_square) {
        bool white_to_move = position.side_to_move() == Color::White;
        int rank = white_to_move ? 5 : 2;
        // With White to move, a black pawn has gone from e7 over e6 to e5: ep 44 puts the pawn on
        // 36 and its origin on 52.
        Square pawn = white_to_move ? ep - 8 : ep + 8;
        Square origin = white_to_move ? ep + 8 : ep - 8;
        // Range and rank are tested before the board is read, which keeps pawn and origin within 0
        // to 63.
        if (ep < 0 || ep > 63 || rank_of(ep) != rank || position.piece_at(ep)
            || position.piece_at(origin)
            || position.piece_at(pawn) != Piece { mover, PieceType::Pawn })
            return fail(
                fmt::format("no double pawn step can have passed over the en-passant square {}",
                    ep >= 0 && ep < 64 ? square_name(ep) : std::string("?")));
    }
    return {};
}

Undo make_move(Position& position, Move move)
{
    Square from = move.from();
    Square to = move.to();
    // Saved before anything changes. For en passant, captured holds the empty code, because the
    // pawn taken does not stand on to.
    Undo undo { position.m_board[to], position.m_castling, position.m_en_passant,
        position.m_halfmove_clock };
    bool resets_clock = position.m_board[from] % 6 == static_cast<int>(PieceType::Pawn);
    // The chance to take en passant lasts one move, so it lapses here unless a double step sets it
    // anew.
    position.m_en_passant = no_square;

    switch (move.kind()) {
    case Move::Kind::Normal:
        if (undo.captured != Position::empty_code) {
            position.remove(to);
            resets_clock = true;
        }
        position.move_piece(from, to);
        break;
    case Move::Kind::DoublePush:
        position.move_piece(from, to);
        // From e2 (12) to e4 (28) the middle is 20, which is e3.
        position.m_en_passant = (from + to) / 2;
        break;
    case Move::Kind::EnPassant:
        // Flipping bit 3 turns rank 6 into rank 5 and rank 3 into rank 4, so one expression serves
        // both colours: e6 (44) becomes e5 (36).
        position.remove(to ^ 8);
        position.move_piece(from, to);
        break;
    case Move::Kind::Castling: {
        bool is_short = to > from;
        position.move_piece(from, to);
        // The rook goes from h1 (7) to f1 (5) when the king lands on g1 (6), and from a1 (0) to d1
        // (3) when it lands on c1 (2).
        position.move_piece(is_short ? to + 1 : to - 2, is_short ? to - 1 : to + 1);
        break;
    }
    default: { // promotions
        if (undo.captured != Position::empty_code)
            position.remove(to);
        // The colour is read before the pawn is removed, as the square holds the empty code
        // afterwards.
        std::uint8_t color = position.m_board[from] / 6;
        position.remove(from);
        position.put(
            to, static_cast<std::uint8_t>(color * 6 + static_cast<int>(*move.promotion())));
        break;
    }
    }

    // Both ends count: a rook from h1 taking a rook on h8 ends the short right of both sides.
    position.m_castling &= castling_masks[from] & castling_masks[to];
    position.m_halfmove_clock = resets_clock ? 0 : position.m_halfmove_clock + 1;
    // m_side is still the mover here, so the number goes up after Black's move; the side must be
    // switched afterwards.
    if (position.m_side == Color::Black)
        ++position.m_fullmove_number;
    position.m_side = ~position.m_side;
    return undo;
}

void unmake_move(Position& position, Move move, const Undo& undo)
{
    Square from = move.from();
    Square to = move.to();
    // Switched back first, because the code below takes m_side to be the side that made the move.
    position.m_side = ~position.m_side;
    if (position.m_side == Color::Black)
        --position.m_fullmove_number;
    position.m_castling = undo.castling;
    position.m_en_passant = undo.en_passant;
    position.m_halfmove_clock = undo.halfmove_clock;

    switch (move.kind()) {
    case Move::Kind::Normal:
    case Move::Kind::DoublePush:
        // The moved piece leaves before the captured one returns, since put needs an empty square.
        position.move_piece(to, from);
        if (undo.captured != Position::empty_code)
            position.put(to, undo.captured);
        break;
    case Move::Kind::EnPassant:
        position.move_piece(to, from);
        // A pawn's type is 0, so its code is the colour times six, here that of the side that did
        // not move.
        position.put(to ^ 8, static_cast<std::uint8_t>(static_cast<int>(~position.m_side) * 6));
        break;
    case Move::Kind::Castling: {
        bool is_short = to > from;
        position.move_piece(to, from);
        position.move_piece(is_short ? to - 1 : to + 1, is_short ? to + 1 : to - 2);
        break;
    }
    default:
        // The promoted piece is dropped and a new pawn put on from, so its type need not be known.
        position.remove(to);
        position.put(from, static_cast<std::uint8_t>(static_cast<int>(position.m_side) * 6));
        if (undo.captured != Position::empty_code)
            position.put(to, undo.captured);
        break;
    }
}

} // namespace chess
