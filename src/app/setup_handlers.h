// The position-setup page's handlers (setup_handlers.cpp): opening it on the current position,
// and the editor's messages, whose Apply makes the edited position the game.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::OpenSetupEditor&);
Task on(AppState&, const Message::SetupEditor&);

}
