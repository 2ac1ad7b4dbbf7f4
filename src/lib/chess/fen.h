// Positions in Forsyth–Edwards Notation.
#pragma once

#include <string>
#include <string_view>
#include "base/result.h"
#include "chess/position.h"

namespace chess {

inline constexpr std::string_view start_fen
    = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The move counters may be missing; they then read as 0 and 1. The en-passant field may name
// the square passed over (e3, the standard) or, as some writers do, the pawn that double-stepped
// (e4); it may be given with or without a possible capture. Every malformed or impossible
// position is an error whose message says what is wrong.
Result<Position> parse_fen(std::string_view text);

enum class Counters { AsPlayed, Reset };

// The standard form. The en-passant field names the square passed over (rank 3 or 6) after every
// double step, whether or not a pawn can take there, so the text stays the same as the position
// played. Counters::Reset writes the counters as "0 1", the form position keys use.
std::string to_fen(const Position&, Counters counters = Counters::AsPlayed);

} // namespace chess
