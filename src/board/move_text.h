// Moves as text: the UCI text of a move made on the board, the promotion a UCI text names, SAN
// with the piece letters of an interface language, and the standard en-passant field of a FEN.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "chess/position.h"
#include "chess/types.h"
#include "model/language.h"

namespace board {

// From-square and to-square text, with the promotion letter of the user's choice (1 "n",
// 2 "b", 3 "r", anything else "q") when a pawn reaches its far rank. No legality test.
std::string move_to_uci(
    const chess::Position&, std::uint8_t promotion_choice, std::uint8_t from, std::uint8_t to);

// By the fifth character: "r" rook, "n" knight, "b" bishop, any other queen; none without one.
std::optional<chess::PieceType> promotion_from_uci(std::string_view uci);

// The piece's text in the language, from its SAN letter "B", "N", "Q" or "R"; any other text
// stands for the king. English keeps the letters SAN readers know.
std::string piece_label(app::Language, std::string_view letter);

// The SAN of a UCI move on the position before it, with translated piece letters; none for a
// text under four characters or an empty from square. Castling is "0-0" / "0-0-0", an
// en-passant capture ends in " e.p.", and a legal move that checks or mates gets "+" or "#".
std::optional<std::string> move_to_san(const chess::Position&, std::string uci, app::Language);

// The fields joined with single blanks, the en-passant field naming the square the pawn passed
// over: a pawn's own square on rank 4 or 5 becomes the square behind it, and a field that
// already names rank 3 or 6 stays.
std::string fix_fen_en_passant(std::string fen);

}
