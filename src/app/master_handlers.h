// The master moves' handlers (master_handlers.cpp): asking the explorer about the position on the
// board, its answers, and switching the explorer on and off.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::FetchMasterMoves&);
Task on(AppState&, Message::MasterMovesReceived);
Task on(AppState&, const Message::ToggleMasterMoves&);
Task on(AppState&, const Message::DownloadMasterGame&);
Task on(AppState&, Message::MasterGameDownloaded);

}
