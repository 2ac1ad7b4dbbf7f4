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
    bool operator==(const ControlCenterState&) const = default;
};
}
