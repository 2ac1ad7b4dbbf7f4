// The solution of a puzzle: its UCI moves, the first of them the opponent's.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "chess/position.h"

namespace board {

// The moves, split at runs of white space.
std::vector<std::string> solution_tokens(std::string_view moves);

// Every move is legal in turn from the start position, and there is at least one.
bool solution_plays(const chess::Position& start, const std::vector<std::string>& tokens);

}
