/*
 * Draws a dark bar with White's light part over it, sized by a logistic curve, or plain grey while
 * the engine is stopped.
 */
#include "views/eval_bar.h"

#include <cmath>

namespace views {

float white_share(float evaluation)
{
    // An evaluation of 0 gives 0.5, +1 about 0.60 and -1 about 0.40; a mate's ±100 practically
    // fills or empties the bar.
    return 1.0f / (1.0f + std::exp(-0.4f * evaluation));
}

toolkit::draw::Geometry draw_eval_bar(const EvalBar& bar, toolkit::Size bounds)
{
    toolkit::draw::Frame frame(bounds);
    const float w = bounds.width, h = bounds.height;
    if (!bar.engine_running) {
        frame.fill_rectangle({ 0, 0, w, h }, { 0.5f, 0.5f, 0.5f, 1.0f });
        return std::move(frame).into_geometry();
    }
    frame.fill_rectangle({ 0, 0, w, h }, { 0.2f, 0.2f, 0.2f, 1.0f });
    float white = white_share(bar.evaluation) * h;
    // y grows downwards, so White's part at the bottom starts at h - white.
    float y = bar.white_at_bottom ? h - white : 0;
    frame.fill_rectangle({ 0, y, w, white }, { 0.9f, 0.9f, 0.9f, 1.0f });
    return std::move(frame).into_geometry();
}

}
