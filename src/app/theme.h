// The window's colours, from the board theme chosen in the settings tab.
#pragma once

#include "toolkit/theme.h"

namespace app {
struct AppState;
toolkit::Theme theme(const AppState&);
}
