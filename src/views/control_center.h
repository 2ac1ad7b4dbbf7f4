// The floating control-centre panel's own handling: collapse, drag and resize.
#pragma once

#include "model/control_center_state.h"

namespace app {
struct ControlCenterMessage;
}

namespace views {

inline constexpr float control_center_min_width = 220;
inline constexpr float control_center_min_height = 200;
inline constexpr float control_center_collapsed_width = 160;
// How much of the title bar stays inside the window, however far the panel is dragged.
inline constexpr float control_center_grip_margin = 48;
inline constexpr float control_center_title_height = 36;

// Applies the panel's own messages; every other kind is ignored here.
void update_control_center(ControlCenterState&, const app::ControlCenterMessage&);

// The width the panel takes on screen: its own when expanded, the collapsed width otherwise.
float shown_width(const ControlCenterState&);

// Records the window's new size and moves the panel back so that part of its title bar is
// inside the window.
void fit_control_center(ControlCenterState&, toolkit::Size window);

// The position kept within the window: at least the grip margin of the title bar shows
// horizontally, and the whole title bar vertically.
toolkit::Point kept_in_window(const ControlCenterState&, toolkit::Point position);

}
