// The handlers of the game review and its backup of the main game, and of the version check
// (engine_handlers.cpp).
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::ReviewGame&);
Task on(AppState&, const Message::ReviewFinished&);
Task on(AppState&, const Message::RestoreMainGame&);
Task on(AppState&, const Message::CheckForUpdates&);
Task on(AppState&, Message::VersionChecked);

}
