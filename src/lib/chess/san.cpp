/*
 * Writes moves in standard algebraic notation and reads them back against a position. to_san
 * builds the text from a legal move, consults the other legal moves for ambiguity, and plays the
 * move on a copy to find the check or mate mark. parse_san strips the marks, treats castling
 * separately, and otherwise turns the text into a SanPattern that moves_fitting matches with the
 * pieces on the board. Exactly one fitting move is a success; none or several give an error.
 * Reading is looser than writing: check marks are dropped without being tested, and the x may be
 * left out.
 */
#include "chess/san.h"

#include <fmt/core.h>
#include "chess/bitboard.h"
#include "chess/movegen.h"
#include "chess/uci.h"

namespace chess {
namespace {

    // Indexed by PieceType, so the letters must keep the order of that enum.
    constexpr char piece_letters[] = "PNBRQK";

    // Only capitals count, which tells a bishop's Bxc3 from a b-pawn's bxc3.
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
        // En passant is asked for separately because its target square is empty.
        return move.is_en_passant()
            || (!move.is_castling() && position.piece_at(move.to()).has_value());
    }

    // Only legal moves compete, so a pinned piece does not lengthen the text. Knights on b1 and f3
    // that both reach d2 give "b", for Nbd2. Rooks on a1 and a5 bound for a3 share a file and give
    // "1", for R1a3. When the rivals share both the file and the rank, the whole square is
    // written.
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
        // After the move the opponent is to move, so is_check asks about the opponent's king, and
        // having no legal reply to a check is mate.
        Position after = position;
        make_move(after, move);
        if (!after.is_check())
            return "";
        return legal_moves(after).empty() ? "#" : "+";
    }

    bool ends_with(std::string_view text, std::string_view end)
    {
        // The lengths are compared first, as the unsigned subtraction would wrap round for a
        // shorter text.
        return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
    }

    // Takes off, from the end, annotation and check marks and an en-passant note, in any order.
    std::string_view strip_suffixes(std::string_view text)
    {
        // Each pass removes one mark, and a pass that finds none ends the loop: "exd6 e.p.+" loses
        // the plus, the note and the blank, leaving "exd6".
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

    // Holds what the text says, before any look at the board; -1 means that no file or rank of
    // origin was given.
    struct SanPattern {
        std::optional<PieceType> piece; // none: a pawn
        int from_file = -1;
        int from_rank = -1;
        bool capture = false;
        Square to = no_square;
        std::optional<PieceType> promotion;
    };

    // Takes the piece letter from the front, then the promotion, the target and the x from the
    // back, so only the origin can remain. Nbxd2 gives a knight, the target d2, a capture and
    // from_file 1. Any character left over makes the text unreadable.
    std::optional<SanPattern> read_pattern(std::string_view body)
    {
        SanPattern pattern;
        if (!body.empty()) {
            if (std::optional<PieceType> piece = piece_of_letter(body.front())) {
                pattern.piece = piece;
                body.remove_prefix(1);
            }
        }
        // Three characters are the least that leave something to look at once the letter is gone.
        // The equals sign is optional, so e8=Q and e8Q read alike.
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
        // File and rank may each be absent or present, so e2e4 and Ng1f3 are read too.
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

    // Whether a move that the pieces can make leaves the mover's king safe.
    bool keeps_king_safe(const Position& position, Move move)
    {
        // make_move does not itself test for check, so the move can be tried on a copy. The copy
        // then has the other side to move, which is why the mover is read from the original.
        Position after = position;
        make_move(after, move);
        Color mover = position.side_to_move();
        return !after.is_attacked(after.king_square(mover), ~mover);
    }

    // These pieces move alike in both directions, so the squares that reach the target are those
    // reached from it. The default case is the king; pawns do not come here.
    Bitboard piece_sources(const Position& position, PieceType type, Square to)
    {
        Bitboard occupied = position.occupied();
        switch (type) {
        case PieceType::Knight:
            return knight_attacks(to);
        case PieceType::Bishop:
            return bishop_attacks(to, occupied);
        case PieceType::Rook:
            return rook_attacks(to, occupied);
        case PieceType::Queen:
            return bishop_attacks(to, occupied) | rook_attacks(to, occupied);
        default:
            return king_attacks(to);
        }
    }

    // The moves of the pieces that fit the pattern, found from the target square backwards
    // rather than by generating every move; each is then tested for the king's safety.
    MoveList moves_fitting(const Position& position, const SanPattern& pattern)
    {
        MoveList found;
        Color us = position.side_to_move();
        Square to = pattern.to;
        std::optional<Piece> target = position.piece_at(to);
        if (target && target->color == us)
            return found;
        // Starts with all squares and is cut down by what the text gives: R1a3 leaves only the
        // first rank.
        Bitboard from_mask = ~Bitboard { 0 };
        if (pattern.from_file >= 0)
            from_mask &= file_bb(pattern.from_file);
        if (pattern.from_rank >= 0)
            from_mask &= rank_bb(pattern.from_rank);

        auto add = [&](Square from, Move::Kind kind) {
            Move move(from, to, kind);
            if (keeps_king_safe(position, move))
                found.push_back(move);
        };

        if (pattern.piece) {
            // A written x demands a piece to take, but its absence is accepted, so Nd5 also fits a
            // capture on d5.
            if (pattern.capture && !target)
                return found;
            Bitboard sources = piece_sources(position, *pattern.piece, to)
                & position.pieces(us, *pattern.piece) & from_mask;
            while (sources)
                add(pop_lowest(sources), Move::Kind::Normal);
            return found;
        }

        // Pawns: a promotion names its piece exactly when the pawn reaches the last rank.
        bool last_rank = rank_of(to) == (us == Color::White ? 7 : 0);
        if (last_rank != pattern.promotion.has_value())
            return found;
        // The cast depends on each promotion kind having the same number as its piece type.
        Move::Kind kind = last_rank ? static_cast<Move::Kind>(static_cast<int>(*pattern.promotion))
                                    : Move::Kind::Normal;
        Bitboard pawns = position.pieces(us, PieceType::Pawn);
        int up = us == Color::White ? 8 : -8;
        // An origin on another file means a capture even without the x, so ed5 reads as exd5.
        if (pattern.from_file >= 0 && pattern.from_file != file_of(to)) {
            bool en_passant = to == position.en_passant_square();
            if (!target && !en_passant)
                return found;
            // The squares from which our pawns can take on the target are those an enemy pawn
            // standing there would attack.
            Bitboard sources = pawn_attacks(~us, to) & pawns & from_mask;
            while (sources)
                add(pop_lowest(sources), en_passant ? Move::Kind::EnPassant : kind);
            return found;
        }
        if (target || pattern.capture)
            return found;
        Square one_back = to - up;
        if (one_back < 0 || one_back > 63)
            return found; // a pawn never moves to its own first rank
        // With pawns on e2 and e3, e4 is the move of the e3 pawn. The double step is tried only
        // over an empty square: for e4 (28) that is e3 (20), with the pawn on e2 (12).
        if ((pawns & from_mask & bit(one_back)))
            add(one_back, kind);
        else if (!position.piece_at(one_back) && rank_of(to) == (us == Color::White ? 3 : 4)
            && (pawns & from_mask & bit(one_back - up)))
            add(one_back - up, Move::Kind::DoublePush);
        return found;
    }

} // namespace

// The move must be legal in the position: the piece on its origin square is read without a test,
// and the move is then played.
std::string to_san(const Position& position, Move move)
{
    std::string san;
    if (move.is_castling()) {
        san = move.to() > move.from() ? "O-O" : "O-O-O";
    } else {
        PieceType type = position.piece_at(move.from())->type;
        bool capture = is_capture(position, move);
        if (type == PieceType::Pawn) {
            // A capturing pawn shows its file, which is enough, since only one pawn from a given
            // file can take on a given square.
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
    // Castling can also give check, so the mark is added to both forms.
    san += check_mark(position, move);
    return san;
}

Result<Move> parse_san(const Position& position, std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Only body loses its marks; text keeps them for the error messages.
    std::string_view body = strip_suffixes(text);
    if (body.empty())
        return fail(fmt::format("\"{}\" is not a SAN move", text));

    if (body == "O-O" || body == "0-0" || body == "O-O-O" || body == "0-0-0") {
        // The short form has three characters and the long one five. In the moves themselves the
        // king goes to a higher square for short castling and to a lower one for long.
        bool is_short = body.size() == 3;
        for (Move move : legal_moves(position))
            if (move.is_castling() && (move.to() > move.from()) == is_short)
                return move;
        return fail(fmt::format("{} is not legal in this position", text));
    }

    std::optional<SanPattern> pattern = read_pattern(body);
    if (!pattern)
        return fail(fmt::format("\"{}\" is not a SAN move", text));
    MoveList fitting = moves_fitting(position, *pattern);
    int matches = fitting.size();
    if (matches == 0)
        return fail(fmt::format("{} is not a legal move in this position", text));
    // Nd2 with knights on b1 and f3 both able to go there is refused, not settled by picking one.
    if (matches > 1)
        return fail(fmt::format("{} is ambiguous: {} legal moves fit it", text, matches));
    return fitting[0];
}

} // namespace chess
