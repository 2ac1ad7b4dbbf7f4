// Services of the views that the application core calls, declared in their own
// headers. Each is built with its part of that subsystem, which then takes its definition out
// of this file; until then it does nothing.
#include "views/control_center.h"

#include "app/message.h"
#include "app/state.h"

namespace views {
void update_control_center(ControlCenterState&, const app::ControlCenterMessage&)
{
    // FIXME: built with the control-centre panel
}
}
