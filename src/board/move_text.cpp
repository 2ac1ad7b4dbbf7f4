#include "board/move_text.h"

#include <cctype>
#include <sstream>
#include <vector>
#include "chess/movegen.h"
#include "chess/uci.h"
#include "lang/lang.h"

namespace board {
namespace {
    // A square that cannot be read counts as a1.
    chess::Square read_square(std::string_view uci, std::size_t at)
    {
        return chess::parse_square(uci.substr(at, 2)).value_or(0);
    }

    char san_letter(chess::PieceType type)
    {
        switch (type) {
        case chess::PieceType::Knight:
            return 'N';
        case chess::PieceType::Bishop:
            return 'B';
        case chess::PieceType::Rook:
            return 'R';
        case chess::PieceType::Queen:
            return 'Q';
        default:
            return 'K';
        }
    }

    // How many legal moves of the side's pieces of this kind end on the square, among those
    // whose from square passes the test.
    template <typename Test>
    int movers_to(
        const chess::Position& position, chess::PieceType type, chess::Square to, Test test)
    {
        int count = 0;
        for (chess::Move move : chess::legal_moves(position)) {
            auto piece = position.piece_at(move.from());
            if (move.to() == to && piece && piece->type == type && test(move.from()))
                ++count;
        }
        return count;
    }

    std::string square_text(chess::Square sq)
    {
        return chess::square_name(sq);
    }
}

std::string move_to_uci(const chess::Position& position, std::uint8_t promotion_choice,
    std::uint8_t from, std::uint8_t to)
{
    std::string text = square_text(from) + square_text(to);
    auto piece = position.piece_at(from);
    if (piece && piece->type == chess::PieceType::Pawn) {
        int far_rank = piece->color == chess::Color::White ? 7 : 0;
        if (chess::rank_of(to) == far_rank)
            text += promotion_choice == 1 ? 'n'
                : promotion_choice == 2   ? 'b'
                : promotion_choice == 3   ? 'r'
                                          : 'q';
    }
    return text;
}

std::optional<chess::PieceType> promotion_from_uci(std::string_view uci)
{
    if (uci.size() < 5)
        return std::nullopt;
    switch (uci[4]) {
    case 'r':
        return chess::PieceType::Rook;
    case 'n':
        return chess::PieceType::Knight;
    case 'b':
        return chess::PieceType::Bishop;
    default:
        return chess::PieceType::Queen;
    }
}

std::string piece_label(app::Language language, std::string_view letter)
{
    std::string_view key = "king";
    if (letter == "B")
        key = "bishop";
    else if (letter == "N")
        key = "knight";
    else if (letter == "Q")
        key = "queen";
    else if (letter == "R")
        key = "rook";
    // The English list is read back as SAN, so it never depends on the translation file.
    if (language == app::Language::English)
        return key == "king" ? "K" : std::string(letter);
    return app::translate(language, key);
}

std::optional<std::string> move_to_san(
    const chess::Position& position, std::string uci, app::Language language)
{
    // 1. Squares and promotion
    if (uci.size() < 4)
        return std::nullopt;
    chess::Square from = read_square(uci, 0);
    chess::Square to = read_square(uci, 2);
    // The letter of the piece the move really promotes to, so that the text names that move
    // also for a fifth character that is no promotion letter.
    std::string promotion;
    if (auto type = promotion_from_uci(uci))
        promotion = san_letter(*type);
    auto piece = position.piece_at(from);
    if (!piece)
        return std::nullopt;

    // 2. Castling, which never carries a mark
    std::string_view head = std::string_view(uci).substr(0, 4);
    if (piece->type == chess::PieceType::King) {
        if (head == "e1g1" || head == "e8g8")
            return "0-0";
        if (head == "e1c1" || head == "e8c8")
            return "0-0-0";
    }

    std::string capture = position.piece_at(to) ? "x" : "";
    std::string target = square_text(to);
    std::string san;
    if (piece->type != chess::PieceType::Pawn) {
        // 3. Piece moves, with as much of the from square as singles the move out. When
        // neither the file nor the rank does (three queens, say), the whole square does.
        std::string label = piece_label(language, std::string(1, san_letter(piece->type)));
        auto all = [](chess::Square) { return true; };
        auto same_file
            = [&](chess::Square sq) { return chess::file_of(sq) == chess::file_of(from); };
        auto same_rank
            = [&](chess::Square sq) { return chess::rank_of(sq) == chess::rank_of(from); };
        std::string from_text = square_text(from);
        if (movers_to(position, piece->type, to, all) == 1)
            san = label;
        else if (movers_to(position, piece->type, to, same_file) == 1)
            san = label + from_text[0];
        else if (movers_to(position, piece->type, to, same_rank) > 1)
            san = label + from_text;
        else
            san = label + from_text[1];
        san += capture + target;
    } else {
        // 4. Pawn moves
        char file = square_text(from)[0];
        bool promotes = !promotion.empty();
        if (!capture.empty())
            san = std::string(1, file) + "x" + target;
        else if (chess::file_of(from) != chess::file_of(to))
            san = std::string(1, file) + "x" + target + " e.p.";
        else
            san = target;
        if (promotes && capture.empty() && chess::file_of(from) != chess::file_of(to))
            promotes = false; // an en-passant capture promotes nothing
        if (promotes)
            san += "=" + piece_label(language, promotion);
    }

    // 5. Check and mate marks, for a move that is legal on the position
    if (auto move = chess::parse_uci(position, uci, chess::UciForm::Loose)) {
        chess::Position after = position;
        chess::make_move(after, *move);
        if (chess::is_checkmate(after))
            san += "#";
        else if (after.is_check())
            san += "+";
    }
    return san;
}

std::string fix_fen_en_passant(std::string fen)
{
    std::istringstream fields_in(fen);
    std::vector<std::string> fields;
    for (std::string field; fields_in >> field;)
        fields.push_back(field);
    if (fields.size() >= 4 && fields[3] != "-") {
        std::string& field = fields[3];
        char rank = field.size() >= 2 ? field[1] : '\0';
        if (rank == '4')
            field = std::string(1, field[0]) + "3";
        else if (rank != '3' && rank != '6')
            field = std::string(1, field[0]) + "6";
        else
            field = field.substr(0, 2);
    }
    std::string joined;
    for (const std::string& field : fields) {
        if (!joined.empty())
            joined += ' ';
        joined += field;
    }
    return joined;
}

}
