// The floating control-centre panel: where it is, how big, and whether it is being moved.
#pragma once

#include <optional>
#include "toolkit/geometry.h"

namespace views {
struct ControlCenterState {
    toolkit::Point position { 30, 80 }; // top-left corner in window coordinates
    toolkit::Size size { 290, 600 }; // of the expanded panel; at least 220 × 200
    std::optional<toolkit::Point> last_pointer; // at the previous move of a drag or resize
    bool expanded = true;
    bool dragging = false;
    bool resizing = false;
    // The window the panel floats in, so that it can always be grabbed again.
    toolkit::Size window { 1010, 680 };
    bool operator==(const ControlCenterState&) const = default;
};
}
