// Squares and moves as UCI coordinate text: "e2e4", "e7e8q", castling as "e1g1".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include "base/result.h"
#include "chess/position.h"
#include "chess/types.h"

namespace chess {

// "a1" … "h8".
std::string square_name(Square sq);
std::optional<Square> parse_square(std::string_view text);

// The move with its promotion letter in lower case; the null move is "0000".
std::string to_uci(Move move);
// What a UCI text may look like beside the form that `to_uci` writes.
enum class UciForm {
    // 4 or 5 characters; the fifth, "n", "b", "r" or "q" in either case, given exactly when the
    // move promotes.
    Strict,
    // At least 4 characters, any past the fifth ignored; a fifth character promotes to a rook,
    // knight or bishop for "r", "n" or "b" and to a queen for any other, and is given exactly
    // when the move promotes.
    Loose,
    // As Loose, but a promotion without a fifth character is to a queen, and a fifth character
    // after a move that does not promote is ignored.
    LooseQueenByDefault,
};

// A legal move of the position; an error says why the text is not one.
Result<Move> parse_uci(const Position&, std::string_view text, UciForm form = UciForm::Strict);

} // namespace chess
