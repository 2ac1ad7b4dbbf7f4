// The handlers whose work later parts of the program build (pending_handlers.cpp); until then
// each of these messages changes nothing and starts no task.
#pragma once

#include "app/task.h"

namespace app {

// The game fetchers.
Task on(AppState&, const Message::LichessUserChanged&);
Task on(AppState&, const Message::LichessColorSelected&);
Task on(AppState&, const Message::FetchLichessGames&);
Task on(AppState&, const Message::LichessGamesFetched&);
Task on(AppState&, const Message::ChessComUserChanged&);
Task on(AppState&, const Message::ChessComColorSelected&);
Task on(AppState&, const Message::FetchChessComGames&);
Task on(AppState&, const Message::ChessComGamesFetched&);

}
