#include "chess/uci.h"

#include <fmt/core.h>
#include "chess/movegen.h"

namespace chess {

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
    if (std::optional<PieceType> promotion = move.promotion())
        text += "pnbrqk"[static_cast<int>(*promotion)];
    return text;
}

Result<Move> parse_uci(const Position& position, std::string_view text)
{
    if (text.size() != 4 && text.size() != 5)
        return fail(fmt::format("\"{}\" is not a UCI move: it needs 4 or 5 characters", text));
    std::optional<Square> from = parse_square(text.substr(0, 2));
    std::optional<Square> to = parse_square(text.substr(2, 2));
    if (!from || !to)
        return fail(
            fmt::format("\"{}\" is not a UCI move: it does not start with two squares", text));
    std::optional<PieceType> promotion;
    if (text.size() == 5) {
        switch (text[4] | 0x20) {
        case 'n':
            promotion = PieceType::Knight;
            break;
        case 'b':
            promotion = PieceType::Bishop;
            break;
        case 'r':
            promotion = PieceType::Rook;
            break;
        case 'q':
            promotion = PieceType::Queen;
            break;
        default:
            return fail(
                fmt::format("\"{}\" is not a UCI move: '{}' is no promotion piece", text, text[4]));
        }
    }
    for (Move move : legal_moves(position))
        if (move.from() == *from && move.to() == *to && move.promotion() == promotion)
            return move;
    return fail(fmt::format("{} is not a legal move in this position", text));
}

} // namespace chess
