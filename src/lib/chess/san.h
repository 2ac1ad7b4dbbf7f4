// Moves in Standard Algebraic Notation.
#pragma once

#include <string>
#include <string_view>
#include "base/result.h"
#include "chess/position.h"
#include "chess/types.h"

namespace chess {

// The standard form: "Nbd7", "R1a3", "Qa1e5", "exd8=Q+", "O-O", with "+" or "#" as the move gives.
// The move must be legal in the position.
std::string to_san(const Position&, Move);

// Reads the standard forms and the common variants: castling with zeros ("0-0", "0-0-0"),
// promotion with or without "=", a trailing " e.p.", check and mate marks and annotation marks
// ("!", "?", "!?", …). A text that fits no legal move, or more than one, is an error.
Result<Move> parse_san(const Position&, std::string_view text);

} // namespace chess
