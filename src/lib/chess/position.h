// A chess position: the pieces, the side to move, castling rights, en passant and the move
// counters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include "base/result.h"
#include "chess/bitboard.h"
#include "chess/types.h"

namespace chess {

// What make_move needs to take the move back.
struct Undo {
    std::uint8_t captured; // the board's own code of the captured piece
    CastlingRights castling;
    Square en_passant;
    int halfmove_clock;
};

class Position {
public:
    // An empty board, White to move, no rights; see parse_fen and start_position for real ones.
    Position();

    std::optional<Piece> piece_at(Square sq) const
    {
        std::uint8_t code = m_board[sq];
        if (code == empty_code)
            return std::nullopt;
        return Piece { static_cast<Color>(code / 6), static_cast<PieceType>(code % 6) };
    }
    Color side_to_move() const { return m_side; }
    CastlingRights castling_rights() const { return m_castling; }
    // The square the pawn passed over after a double step (rank 3 or 6), else no_square. It is
    // kept after every double step, also when no capture is possible.
    Square en_passant_square() const { return m_en_passant; }
    int halfmove_clock() const { return m_halfmove_clock; }
    int fullmove_number() const { return m_fullmove_number; }

    Bitboard occupied() const { return m_by_color[0] | m_by_color[1]; }
    Bitboard pieces(Color color) const { return m_by_color[static_cast<int>(color)]; }
    Bitboard pieces(PieceType type) const { return m_by_type[static_cast<int>(type)]; }
    Bitboard pieces(Color color, PieceType type) const { return pieces(color) & pieces(type); }
    Square king_square(Color color) const { return lowest_square(pieces(color, PieceType::King)); }

    // The pieces of the given colour that attack the square, with the board's pieces as blockers.
    Bitboard attackers(Square sq, Color by, Bitboard occupied) const;
    bool is_attacked(Square sq, Color by) const { return attackers(sq, by, occupied()) != 0; }
    // The side to move is in check.
    bool is_check() const;

    // Low-level editing for readers and editors; check_position tells whether the result is a
    // position the rules can play from.
    void set_piece(Square sq, std::optional<Piece> piece);
    void set_side_to_move(Color color) { m_side = color; }
    void set_castling_rights(CastlingRights rights) { m_castling = rights; }
    void set_en_passant_square(Square sq) { m_en_passant = sq; }
    void set_move_counters(int halfmove_clock, int fullmove_number)
    {
        m_halfmove_clock = halfmove_clock;
        m_fullmove_number = fullmove_number;
    }

    bool operator==(const Position&) const = default;

private:
    friend Undo make_move(Position&, Move);
    friend void unmake_move(Position&, Move, const Undo&);
    void put(Square sq, std::uint8_t code);
    void remove(Square sq);
    void move_piece(Square from, Square to);
    static constexpr std::uint8_t empty_code = 12;

    std::array<Bitboard, 6> m_by_type {};
    std::array<Bitboard, 2> m_by_color {};
    std::array<std::uint8_t, 64> m_board;
    Color m_side = Color::White;
    CastlingRights m_castling = 0;
    Square m_en_passant = no_square;
    int m_halfmove_clock = 0;
    int m_fullmove_number = 1;
};

// "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
Position start_position();

// Tells what makes a position unplayable: kings, pawns on the end ranks, material beyond what
// promotions allow, the side not to move in check, castling rights or an en-passant square the
// pieces cannot have.
Result<void> check_position(const Position&);

// The move must be legal in the position (one of legal_moves).
Undo make_move(Position&, Move);
void unmake_move(Position&, Move, const Undo&);

} // namespace chess
