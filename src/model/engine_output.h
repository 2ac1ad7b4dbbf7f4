// What the engine stream reports after each pause of the engine, and its command channel.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "runtime/channel.h"

namespace board {

// Evaluation texts are two-decimal pawns from White's side ("0.35", "-1.20") or "Mate in "
// and the signed distance; the lines are "<evaluation> | <up to six moves>", an empty text for
// a line not reported since the last new position.
struct EngineOutput {
    std::optional<std::string> evaluation;
    std::optional<std::string> best_move; // UCI text
    std::vector<std::string> lines;
};

// The engine's command channel: a FEN starts the analysis of that position, "STOP" and "EXIT"
// end the engine.
using EngineSender = runtime::Sender<std::string>;
inline constexpr std::size_t engine_channel_capacity = 100;

}
