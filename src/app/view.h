// The window's content, built from the state after every update.
#pragma once

#include "model/message.h"
#include "toolkit/element.h"

namespace app {
struct AppState;
toolkit::Element<Message> view(const AppState&);
}
