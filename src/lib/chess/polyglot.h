// Polyglot position keys: the 64-bit keys of the opening-book format, from its published table.
#pragma once

#include <cstdint>
#include "chess/position.h"

namespace chess {

// The en-passant file counts only when the side to move has a legal en-passant capture (a
// pinned pawn does not count), so positions that play the same get the same key. The key also
// serves as the library's hash for the equality of positions.
std::uint64_t polyglot_key(const Position&);

} // namespace chess
