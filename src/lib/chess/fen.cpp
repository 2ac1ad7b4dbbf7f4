/*
 * Reads a position from FEN text and writes one back. Parsing splits the text into fields and lets
 * a helper for each fill one Position in turn; the first failure ends the work with a message
 * naming the faulty part. The side to move has to be set before the en-passant field, whose
 * reading depends on it, and the whole position is checked only once every field is in place.
 * Writing walks the board in the same order, from rank 8 down and from the a-file across.
 */
#include "chess/fen.h"

#include <charconv>
#include <vector>
#include <fmt/core.h>
#include "chess/uci.h"

namespace chess {
namespace {

    // The parts are views into `text` and live only as long as it does. With `skip_runs`, tabs and
    // line ends also separate and empty parts are dropped; without it, empty parts stay, so "8//8"
    // gives three parts and the empty rank is noticed.
    std::vector<std::string_view> split(std::string_view text, char separator, bool skip_runs)
    {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        // Runs one step past the last character so that the final part is stored too.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            bool at_end = i == text.size();
            bool is_separator = !at_end
                && (text[i] == separator
                    || (skip_runs && (text[i] == '\t' || text[i] == '\n' || text[i] == '\r')));
            if (!at_end && !is_separator)
                continue;
            if (!skip_runs || i > start)
                parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        return parts;
    }

    std::optional<PieceType> piece_type_of(char letter)
    {
        // Setting bit 0x20 turns an upper-case letter into its lower-case form, so both colours'
        // letters match.
        switch (letter | 0x20) {
        case 'p':
            return PieceType::Pawn;
        case 'n':
            return PieceType::Knight;
        case 'b':
            return PieceType::Bishop;
        case 'r':
            return PieceType::Rook;
        case 'q':
            return PieceType::Queen;
        case 'k':
            return PieceType::King;
        default:
            return std::nullopt;
        }
    }

    Result<void> read_placement(Position& position, std::string_view field)
    {
        std::vector<std::string_view> ranks = split(field, '/', false);
        if (ranks.size() != 8)
            return fail(fmt::format("the piece placement has {} ranks, not 8", ranks.size()));
        for (int row = 0; row < 8; ++row) {
            // FEN lists rank 8 first, so row 0 is rank index 7.
            int rank = 7 - row;
            int file = 0;
            for (char letter : ranks[row]) {
                if (letter >= '1' && letter <= '8') {
                    // A digit skips that many empty squares: "4P3" counts 4, then 1, then 3, which
                    // makes 8.
                    file += letter - '0';
                    continue;
                }
                std::optional<PieceType> type = piece_type_of(letter);
                if (!type)
                    return fail(
                        fmt::format("unknown piece letter '{}' on rank {}", letter, rank + 1));
                // Past the h-file nothing is placed, but counting goes on so that the message
                // below can give the full width of the rank.
                if (file < 8) {
                    // The letter is known to be a piece by now, so comparing with 'a' is enough to
                    // tell lower case from upper.
                    Color color = letter >= 'a' ? Color::Black : Color::White;
                    position.set_piece(make_square(file, rank), Piece { color, *type });
                }
                ++file;
            }
            if (file != 8)
                return fail(fmt::format(
                    "rank {} (\"{}\") covers {} squares, not 8", rank + 1, ranks[row], file));
        }
        return {};
    }

    Result<void> read_castling(Position& position, std::string_view field)
    {
        if (field == "-")
            return {};
        // Each right is a bit of its own and 0 stands for an unknown letter. The set is collected
        // here and given to the position only when the whole field is good.
        CastlingRights rights = 0;
        for (char letter : field) {
            CastlingRights right = letter == 'K' ? white_short
                : letter == 'Q'                  ? white_long
                : letter == 'k'                  ? black_short
                : letter == 'q'                  ? black_long
                                                 : 0;
            if (!right)
                return fail(fmt::format("unknown castling letter '{}' in \"{}\"", letter, field));
            // The bit is already set, as for the second letter of "KK".
            if (rights & right)
                return fail(
                    fmt::format("castling letter '{}' appears twice in \"{}\"", letter, field));
            rights |= right;
        }
        position.set_castling_rights(rights);
        return {};
    }

    Result<void> read_en_passant(Position& position, std::string_view field)
    {
        if (field == "-")
            return {};
        std::optional<Square> sq = parse_square(field);
        if (!sq)
            return fail(
                fmt::format("the en-passant field \"{}\" is neither '-' nor a square", field));
        // The pawn's own square (rank 5 with White to move, rank 4 with Black) names the same step.
        bool white_to_move = position.side_to_move() == Color::White;
        // Ranks count from 0, so 4 is the fifth rank. With White to move, "e5" is square 36 and
        // becomes 44, e6; with Black to move, "e4" goes from 28 to 20, e3. Other squares pass
        // unchanged to the position.
        if (white_to_move && rank_of(*sq) == 4)
            *sq += 8;
        else if (!white_to_move && rank_of(*sq) == 3)
            *sq -= 8;
        position.set_en_passant_square(*sq);
        return {};
    }

    // The whole field must be a number: from_chars stops at the first other character, so "12x"
    // fails the end test. A value too large for int fails with an error, and "-3" parses but is
    // refused for its sign.
    std::optional<int> read_count(std::string_view field)
    {
        int value = 0;
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error != std::errc() || end != field.data() + field.size() || value < 0)
            return std::nullopt;
        return value;
    }

    char piece_letter(Piece piece)
    {
        // Indexed by the number of the piece type, so the letters must stay in the order of that
        // enum.
        constexpr char letters[] = "PNBRQK";
        char letter = letters[static_cast<int>(piece.type)];
        return piece.color == Color::White ? letter : static_cast<char>(letter | 0x20);
    }

} // namespace

Result<Position> parse_fen(std::string_view text)
{
    // Runs of white space count as one separator, so extra spaces or a trailing line end add no
    // field.
    std::vector<std::string_view> fields = split(text, ' ', true);
    if (fields.size() < 4 || fields.size() > 6)
        return fail(fmt::format("a FEN has 4 to 6 fields, not {}", fields.size()));

    Position position;
    // The error is wrapped again because the helpers return Result<void>, which does not convert
    // to this function's result type.
    if (auto placed = read_placement(position, fields[0]); !placed)
        return tl::unexpected(placed.error());

    if (fields[1] != "w" && fields[1] != "b")
        return fail(fmt::format("the side to move is \"{}\", not 'w' or 'b'", fields[1]));
    // Must come before read_en_passant(), which asks the position whose turn it is.
    position.set_side_to_move(fields[1] == "w" ? Color::White : Color::Black);

    if (auto castling = read_castling(position, fields[2]); !castling)
        return tl::unexpected(castling.error());
    if (auto en_passant = read_en_passant(position, fields[3]); !en_passant)
        return tl::unexpected(en_passant.error());

    // Used when the text stops after four or five fields; the clock is then 0 or the move number
    // 1.
    int halfmove_clock = 0;
    int fullmove_number = 1;
    if (fields.size() > 4) {
        std::optional<int> clock = read_count(fields[4]);
        if (!clock)
            return fail(fmt::format("the halfmove clock \"{}\" is not a whole number", fields[4]));
        halfmove_clock = *clock;
    }
    if (fields.size() > 5) {
        std::optional<int> number = read_count(fields[5]);
        // Unlike the halfmove clock, which may be 0, the move number starts at 1.
        if (!number || *number < 1)
            return fail(
                fmt::format("the move number \"{}\" is not a whole number from 1", fields[5]));
        fullmove_number = *number;
    }
    position.set_move_counters(halfmove_clock, fullmove_number);

    // Left until last because the fields can each be well-formed and still not fit together.
    if (auto valid = check_position(position); !valid)
        return tl::unexpected(valid.error());
    return position;
}

std::string to_fen(const Position& position, Counters counters)
{
    std::string fen;
    // Only saves regrowth; a longer text still fits.
    fen.reserve(90);
    for (int rank = 7; rank >= 0; --rank) {
        // The run of empty squares starts afresh on each rank, as a FEN digit does not carry over
        // a '/'.
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            std::optional<Piece> piece = position.piece_at(make_square(file, rank));
            if (!piece) {
                ++empty;
                continue;
            }
            // Written just before the piece that ends the run. A run is at most 8, so one digit is
            // enough.
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += piece_letter(*piece);
        }
        // Closes a run that reaches the h-file; an empty rank comes out as "8".
        if (empty)
            fen += static_cast<char>('0' + empty);
        // Rank index 0 is the last one written and gets no slash after it.
        if (rank)
            fen += '/';
    }
    fen += position.side_to_move() == Color::White ? " w " : " b ";

    CastlingRights rights = position.castling_rights();
    // The tests are separate, so the letters present always come out in the order KQkq, and '-'
    // appears only when there are none.
    if (!rights)
        fen += '-';
    if (rights & white_short)
        fen += 'K';
    if (rights & white_long)
        fen += 'Q';
    if (rights & black_short)
        fen += 'k';
    if (rights & black_long)
        fen += 'q';

    fen += ' ';
    fen += position.en_passant_square() == no_square ? std::string("-")
                                                     : square_name(position.en_passant_square());
    // With the counters reset, positions that differ only in their move counters give the same
    // text.
    if (counters == Counters::Reset)
        fen += " 0 1";
    else
        fen += fmt::format(" {} {}", position.halfmove_clock(), position.fullmove_number());
    return fen;
}

} // namespace chess
