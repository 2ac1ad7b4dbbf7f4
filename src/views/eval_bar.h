// The narrow bar beside the board that gives White's share of the engine's evaluation.
#pragma once

#include "toolkit/canvas.h"

namespace views {

struct EvalBar {
    float evaluation = 0; // pawns from White's side; a mate is ±100
    bool white_at_bottom = true;
    bool engine_running = false;
};

inline constexpr float eval_bar_width = 15;

// White's share of the bar, 0 to 1.
float white_share(float evaluation);

toolkit::draw::Geometry draw_eval_bar(const EvalBar&, toolkit::Size bounds);

}
