// Reading an analysing UCI engine's output, and the texts we write to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include "model/engine_output.h"

namespace board {

// A line number above this is ignored rather than letting one bad line grow the list without
// bound; no engine offers more lines than this.
inline constexpr std::size_t max_engine_lines = 500;

// Reads one line of the engine's output into the current cycle: the main line's evaluation and
// best move, and the text of the analysis line it reports (`cycle.lines`, index k-1 for line k).
// Scores are turned to White's side with `black_to_play`. Lines without a "score" change
// nothing, and so do lines too short to hold what they announce.
void parse_engine_line(std::string_view line, bool black_to_play, EngineOutput& cycle);

// True when the side-to-move field of the FEN says Black.
bool black_to_play(std::string_view fen);

// The text with every carriage return and line feed turned into a blank, so that a FEN or a
// search limit is always exactly one line of the engine's input.
std::string one_line(std::string_view text);

}
