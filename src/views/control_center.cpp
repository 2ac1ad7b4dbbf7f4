/*
 * Applies the panel's messages to its stored state. A drag or resize start sets its flag and
 * forgets the last pointer, so the first move only records a reference point and later moves add
 * the difference from the one before. Drags and window changes go through kept_in_window, while a
 * resize has only lower bounds. Clamping uses the window size stored by fit_control_center.
 */
#include "views/control_center.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>
#include "model/message.h"

namespace views {
namespace {
    // max() that turns a not-a-number sum into the lower bound.
    float at_least(float value, float bound)
    {
        // A NaN fails every comparison, so without its own test it would be returned as the size.
        return std::isnan(value) || value < bound ? bound : value;
    }

    float clamp_between(float value, float low, float high)
    {
        if (std::isnan(value))
            return low;
        // std::clamp needs low <= high. In a window too small for that, the range shrinks to low.
        return std::clamp(value, low, std::max(low, high));
    }

    void on_pointer_moved(ControlCenterState& state, toolkit::Point point)
    {
        if (!state.dragging && !state.resizing)
            return;
        if (state.last_pointer) {
            float dx = point.x - state.last_pointer->x;
            float dy = point.y - state.last_pointer->y;
            // If both flags are set, the drag wins and the size stays.
            if (state.dragging) {
                state.position
                    = kept_in_window(state, { state.position.x + dx, state.position.y + dy });
            } else {
                state.size = { at_least(state.size.width + dx, control_center_min_width),
                    at_least(state.size.height + dy, control_center_min_height) };
            }
        }
        state.last_pointer = point;
    }
}

float shown_width(const ControlCenterState& state)
{
    return state.expanded ? state.size.width : control_center_collapsed_width;
}

toolkit::Point kept_in_window(const ControlCenterState& state, toolkit::Point position)
{
    float margin = std::min(control_center_grip_margin, shown_width(state));
    // With a 290 wide panel in an 800 wide window, x stays within -242 and 752, leaving 48 visible
    // at either edge.
    float x = clamp_between(position.x, margin - shown_width(state), state.window.width - margin);
    float y = clamp_between(position.y, 0, state.window.height - control_center_title_height);
    return { x, y };
}

void fit_control_center(ControlCenterState& state, toolkit::Size window)
{
    state.window = window;
    state.position = kept_in_window(state, state.position);
}

void update_control_center(ControlCenterState& state, const app::ControlCenterMessage& message)
{
    using C = app::ControlCenterMessage;
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, C::ToggleCollapsed>) {
                state.expanded = !state.expanded;
            } else if constexpr (std::is_same_v<M, C::DragStarted>) {
                state.dragging = true;
                state.last_pointer.reset();
            } else if constexpr (std::is_same_v<M, C::ResizeStarted>) {
                state.resizing = true;
                state.last_pointer.reset();
            } else if constexpr (std::is_same_v<M, C::DragEnded>) {
                // The title bar and the grip both end with this message, so it clears both flags.
                state.dragging = false;
                state.resizing = false;
                state.last_pointer.reset();
            } else if constexpr (std::is_same_v<M, C::PointerMoved>) {
                on_pointer_moved(state, m.point);
            }
        },
        message.kind);
}

}
