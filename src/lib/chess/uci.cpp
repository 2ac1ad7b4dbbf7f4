/*
 * Converts between moves and UCI coordinate text. Reading reduces the text to two squares and an
 * optional promotion piece and uses them to pick one of the position's legal moves, so the result
 * carries the kind that move generation gave it, such as castling or a double push. The form
 * decides how the fifth character is read and how closely it must agree with the move. Writing
 * needs no position, since a move's own bits hold its squares and promotion.
 */
#include "chess/uci.h"

#include <fmt/core.h>
#include "chess/movegen.h"

namespace chess {
namespace {
    Result<std::optional<PieceType>> strict_promotion(std::string_view text)
    {
        if (text.size() < 5)
            return std::nullopt;
        // Setting bit 0x20 folds upper case to lower: 'Q' (0x51) becomes 'q' (0x71).
        switch (text[4] | 0x20) {
        case 'n':
            return PieceType::Knight;
        case 'b':
            return PieceType::Bishop;
        case 'r':
            return PieceType::Rook;
        case 'q':
            return PieceType::Queen;
        default:
            return fail(
                fmt::format("\"{}\" is not a UCI move: '{}' is no promotion piece", text, text[4]));
        }
    }

    std::optional<PieceType> loose_promotion(std::string_view text, UciForm form)
    {
        // The queen is returned for every short text, even "e2e4"; parse_uci then lets moves that
        // do not promote pass.
        if (text.size() < 5)
            return form == UciForm::LooseQueenByDefault ? std::optional(PieceType::Queen)
                                                        : std::nullopt;
        switch (text[4]) {
        case 'r':
            return PieceType::Rook;
        case 'n':
            return PieceType::Knight;
        case 'b':
            return PieceType::Bishop;
        default:
            return PieceType::Queen;
        }
    }
}

std::string square_name(Square sq)
{
    return { static_cast<char>('a' + file_of(sq)), static_cast<char>('1' + rank_of(sq)) };
}

std::optional<Square> parse_square(std::string_view text)
{
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
        return std::nullopt;
    return make_square(text[0] - 'a', text[1] - '1');
}

std::string to_uci(Move move)
{
    if (move.is_null())
        return "0000";
    std::string text = square_name(move.from()) + square_name(move.to());
    // The letters follow the order of PieceType, so Knight (1) gives 'n'.
    if (std::optional<PieceType> promotion = move.promotion())
        text += "pnbrqk"[static_cast<int>(*promotion)];
    return text;
}

Result<Move> parse_uci(const Position& position, std::string_view text, UciForm form)
{
    if (form == UciForm::Strict && text.size() != 4 && text.size() != 5)
        return fail(fmt::format("\"{}\" is not a UCI move: it needs 4 or 5 characters", text));
    if (text.size() < 4)
        return fail(fmt::format("\"{}\" is not a UCI move: it needs 4 characters", text));
    std::optional<Square> from = parse_square(text.substr(0, 2));
    std::optional<Square> to = parse_square(text.substr(2, 2));
    if (!from || !to)
        return fail(
            fmt::format("\"{}\" is not a UCI move: it does not start with two squares", text));
    std::optional<PieceType> promotion;
    if (form == UciForm::Strict) {
        auto letter = strict_promotion(text);
        if (!letter)
            return tl::unexpected(letter.error());
        promotion = *letter;
    } else {
        promotion = loose_promotion(text, form);
    }
    bool any_letter = form == UciForm::LooseQueenByDefault;
    for (Move move : legal_moves(position)) {
        if (move.from() != *from || move.to() != *to)
            continue;
        // Up to four promotions share the same squares, so the piece must match: "e7e8" with the
        // queen default skips the other three. The second test accepts "e2e4", whose defaulted
        // queen differs from the move's empty promotion.
        if (move.promotion() == promotion || (any_letter && !move.is_promotion()))
            return move;
    }
    return fail(fmt::format("{} is not a legal move in this position", text));
}

} // namespace chess
