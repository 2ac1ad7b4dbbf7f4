// The floating control-centre panel's own handling: collapse, drag and resize.
#pragma once

#include "views/control_center_state.h"

namespace app {
struct ControlCenterMessage;
}

namespace views {
// Applies the panel's own messages; every other kind is ignored here.
void update_control_center(ControlCenterState&, const app::ControlCenterMessage&);
}
