// The game on the board of the modes other than Puzzle: a start position and the moves made
// from it; its current position is the start position with the moves applied.
#pragma once

#include <vector>
#include "chess/fen.h"
#include "chess/position.h"
#include "chess/types.h"

namespace board {
struct Game {
    chess::Position start = chess::start_position();
    std::vector<chess::Move> moves;
};
}
