// Services of the views that the application core calls, declared in their own
// headers. Each is built with its part of that subsystem, which then takes its definition out
// of this file; until then it does nothing.
#include "model/message.h"
#include "model/state.h"

namespace views {
}
