// The vocabulary of the rules: squares, colours, pieces, castling rights, moves and move lists.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

namespace chess {

// Squares run 0 to 63 from a1: file = square mod 8, rank = square div 8.
using Square = int;
constexpr Square no_square = -1;

constexpr int file_of(Square sq)
{
    return sq & 7;
}
constexpr int rank_of(Square sq)
{
    return sq >> 3;
}
constexpr Square make_square(int file, int rank)
{
    return rank * 8 + file;
}

enum class Color : std::uint8_t { White, Black };
constexpr Color operator~(Color color)
{
    return color == Color::White ? Color::Black : Color::White;
}

// The byte order of the kinds is fixed (pawn 0 … king 5) so that a byte can stand for a kind.
enum class PieceType : std::uint8_t { Pawn, Knight, Bishop, Rook, Queen, King };

struct Piece {
    Color color;
    PieceType type;
    bool operator==(const Piece&) const = default;
};

// Castling rights as a set of four bits.
enum CastlingRight : std::uint8_t {
    white_short = 1,
    white_long = 2,
    black_short = 4,
    black_long = 8,
};
using CastlingRights = std::uint8_t;
constexpr CastlingRights all_castling_rights = 15;

// A move in 16 bits: from, to and a kind. Castling is the king's move to its castling square
// (e1g1, e1c1, e8g8, e8c8), the form UCI and Polyglot books use.
class Move {
public:
    enum class Kind : std::uint8_t {
        Normal,
        PromoteKnight,
        PromoteBishop,
        PromoteRook,
        PromoteQueen,
        EnPassant,
        Castling,
        DoublePush,
    };

    constexpr Move() = default;
    constexpr Move(Square from, Square to, Kind kind = Kind::Normal)
        : m_bits(static_cast<std::uint16_t>(from | (to << 6) | (static_cast<int>(kind) << 12)))
    {
    }
    static constexpr Move promotion(Square from, Square to, PieceType type)
    {
        return Move(from, to, static_cast<Kind>(static_cast<int>(type)));
    }

    constexpr Square from() const { return m_bits & 63; }
    constexpr Square to() const { return (m_bits >> 6) & 63; }
    constexpr Kind kind() const { return static_cast<Kind>(m_bits >> 12); }
    constexpr std::optional<PieceType> promotion() const
    {
        Kind k = kind();
        if (k < Kind::PromoteKnight || k > Kind::PromoteQueen)
            return std::nullopt;
        return static_cast<PieceType>(static_cast<int>(k));
    }
    constexpr bool is_promotion() const
    {
        return kind() >= Kind::PromoteKnight && kind() <= Kind::PromoteQueen;
    }
    constexpr bool is_castling() const { return kind() == Kind::Castling; }
    constexpr bool is_en_passant() const { return kind() == Kind::EnPassant; }
    // The empty move (a1a1) stands for "no move".
    constexpr bool is_null() const { return m_bits == 0; }
    constexpr std::uint16_t bits() const { return m_bits; }

    constexpr bool operator==(const Move&) const = default;

private:
    std::uint16_t m_bits = 0;
};

// Room for the most legal moves any position allows (218); the FEN reader refuses material
// that could exceed it.
class MoveList {
public:
    static constexpr int capacity = 256;

    void push_back(Move move)
    {
        assert(m_size < capacity);
        m_moves[m_size++] = move;
    }
    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Move operator[](int index) const { return m_moves[index]; }
    const Move* begin() const { return m_moves.data(); }
    const Move* end() const { return m_moves.data() + m_size; }
    bool contains(Move move) const
    {
        for (Move m : *this)
            if (m == move)
                return true;
        return false;
    }
    template <typename Predicate> void remove_if(Predicate predicate)
    {
        int kept = 0;
        for (int i = 0; i < m_size; ++i)
            if (!predicate(m_moves[i]))
                m_moves[kept++] = m_moves[i];
        m_size = kept;
    }

private:
    std::array<Move, capacity> m_moves;
    int m_size = 0;
};

} // namespace chess
