#include "chess/san.h"

#include <fmt/core.h>
#include "chess/movegen.h"
#include "chess/uci.h"

namespace chess {
namespace {

    constexpr char piece_letters[] = "PNBRQK";

    std::optional<PieceType> piece_of_letter(char letter)
    {
        switch (letter) {
        case 'N':
            return PieceType::Knight;
        case 'B':
            return PieceType::Bishop;
        case 'R':
            return PieceType::Rook;
        case 'Q':
            return PieceType::Queen;
        case 'K':
            return PieceType::King;
        default:
            return std::nullopt;
        }
    }

    bool is_capture(const Position& position, Move move)
    {
        return move.is_en_passant()
            || (!move.is_castling() && position.piece_at(move.to()).has_value());
    }

    std::string disambiguation(const Position& position, Move move, PieceType type)
    {
        bool clash = false;
        bool same_file = false;
        bool same_rank = false;
        for (Move other : legal_moves(position)) {
            if (other.to() != move.to() || other.from() == move.from() || other.is_castling()
                || position.piece_at(other.from())->type != type)
                continue;
            clash = true;
            same_file = same_file || file_of(other.from()) == file_of(move.from());
            same_rank = same_rank || rank_of(other.from()) == rank_of(move.from());
        }
        std::string square = square_name(move.from());
        if (!clash)
            return {};
        if (!same_file)
            return square.substr(0, 1);
        if (!same_rank)
            return square.substr(1, 1);
        return square;
    }

    const char* check_mark(const Position& position, Move move)
    {
        Position after = position;
        make_move(after, move);
        if (!after.is_check())
            return "";
        return legal_moves(after).empty() ? "#" : "+";
    }

    bool ends_with(std::string_view text, std::string_view end)
    {
        return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
    }

    // Takes off, from the end, annotation and check marks and an en-passant note, in any order.
    std::string_view strip_suffixes(std::string_view text)
    {
        for (bool changed = true; changed && !text.empty();) {
            changed = false;
            char last = text.back();
            if (last == '!' || last == '?' || last == '+' || last == '#' || last == ' ') {
                text.remove_suffix(1);
                changed = true;
            } else if (ends_with(text, "e.p.")) {
                text.remove_suffix(4);
                changed = true;
            }
        }
        return text;
    }

    struct SanPattern {
        std::optional<PieceType> piece; // none: a pawn
        int from_file = -1;
        int from_rank = -1;
        bool capture = false;
        Square to = no_square;
        std::optional<PieceType> promotion;
    };

    std::optional<SanPattern> read_pattern(std::string_view body)
    {
        SanPattern pattern;
        if (!body.empty()) {
            if (std::optional<PieceType> piece = piece_of_letter(body.front())) {
                pattern.piece = piece;
                body.remove_prefix(1);
            }
        }
        if (!pattern.piece && body.size() >= 3) {
            if (std::optional<PieceType> promotion = piece_of_letter(body.back());
                promotion && promotion != PieceType::King) {
                pattern.promotion = promotion;
                body.remove_suffix(1);
                if (body.back() == '=')
                    body.remove_suffix(1);
            }
        }
        if (body.size() < 2)
            return std::nullopt;
        std::optional<Square> to = parse_square(body.substr(body.size() - 2));
        if (!to)
            return std::nullopt;
        pattern.to = *to;
        body.remove_suffix(2);
        if (!body.empty() && body.back() == 'x') {
            pattern.capture = true;
            body.remove_suffix(1);
        }
        if (!body.empty() && body.front() >= 'a' && body.front() <= 'h') {
            pattern.from_file = body.front() - 'a';
            body.remove_prefix(1);
        }
        if (!body.empty() && body.front() >= '1' && body.front() <= '8') {
            pattern.from_rank = body.front() - '1';
            body.remove_prefix(1);
        }
        if (!body.empty())
            return std::nullopt;
        // A pawn that moves to another file says from which one.
        if (!pattern.piece && pattern.capture && pattern.from_file < 0)
            return std::nullopt;
        return pattern;
    }

    bool fits(const Position& position, Move move, const SanPattern& pattern)
    {
        if (move.to() != pattern.to || move.is_castling())
            return false;
        PieceType type = position.piece_at(move.from())->type;
        if (type != pattern.piece.value_or(PieceType::Pawn))
            return false;
        if (pattern.from_file >= 0 && file_of(move.from()) != pattern.from_file)
            return false;
        if (pattern.from_rank >= 0 && rank_of(move.from()) != pattern.from_rank)
            return false;
        if (!pattern.piece && pattern.from_file < 0 && file_of(move.from()) != file_of(move.to()))
            return false; // "d5" is the push, never a capture on d5
        if (pattern.capture && !is_capture(position, move))
            return false;
        return move.promotion() == pattern.promotion;
    }

} // namespace

std::string to_san(const Position& position, Move move)
{
    std::string san;
    if (move.is_castling()) {
        san = move.to() > move.from() ? "O-O" : "O-O-O";
    } else {
        PieceType type = position.piece_at(move.from())->type;
        bool capture = is_capture(position, move);
        if (type == PieceType::Pawn) {
            if (capture) {
                san += static_cast<char>('a' + file_of(move.from()));
                san += 'x';
            }
            san += square_name(move.to());
            if (std::optional<PieceType> promotion = move.promotion()) {
                san += '=';
                san += piece_letters[static_cast<int>(*promotion)];
            }
        } else {
            san += piece_letters[static_cast<int>(type)];
            san += disambiguation(position, move, type);
            if (capture)
                san += 'x';
            san += square_name(move.to());
        }
    }
    san += check_mark(position, move);
    return san;
}

Result<Move> parse_san(const Position& position, std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::string_view body = strip_suffixes(text);
    if (body.empty())
        return fail(fmt::format("\"{}\" is not a SAN move", text));

    if (body == "O-O" || body == "0-0" || body == "O-O-O" || body == "0-0-0") {
        bool is_short = body.size() == 3;
        for (Move move : legal_moves(position))
            if (move.is_castling() && (move.to() > move.from()) == is_short)
                return move;
        return fail(fmt::format("{} is not legal in this position", text));
    }

    std::optional<SanPattern> pattern = read_pattern(body);
    if (!pattern)
        return fail(fmt::format("\"{}\" is not a SAN move", text));
    Move found;
    int matches = 0;
    for (Move move : legal_moves(position))
        if (fits(position, move, *pattern)) {
            found = move;
            ++matches;
        }
    if (matches == 0)
        return fail(fmt::format("{} is not a legal move in this position", text));
    if (matches > 1)
        return fail(fmt::format("{} is ambiguous: {} legal moves fit it", text, matches));
    return found;
}

} // namespace chess
