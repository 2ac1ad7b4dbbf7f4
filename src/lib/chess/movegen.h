// Legal move generation and the outcomes that follow from it.
#pragma once

#include <cstdint>
#include <span>
#include "chess/position.h"
#include "chess/types.h"

namespace chess {

// Never allocates: the list has room for the most moves any position allows. The position must
// be one that check_position accepts (parse_fen and make_move give only such positions).
MoveList legal_moves(const Position&);

// The number of move sequences of the given length (leaf nodes), for checking the generator.
std::uint64_t perft(Position&, int depth);

bool is_checkmate(const Position&);
bool is_stalemate(const Position&);
// Neither side can ever mate: bare kings, a single minor piece, or bishops all on one colour.
bool is_insufficient_material(const Position&);
// A hundred half-moves without a capture or a pawn move allow a draw claim.
bool is_fifty_move_draw(const Position&);
// How often the last key of a game's position keys (see polyglot_key) occurred before in it;
// two earlier occurrences make a threefold repetition.
int repetitions_of_last(std::span<const std::uint64_t> keys);

} // namespace chess
