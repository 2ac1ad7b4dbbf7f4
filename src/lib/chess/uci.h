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
// A legal move of the position; an error says why the text is not one.
Result<Move> parse_uci(const Position&, std::string_view text);

} // namespace chess
