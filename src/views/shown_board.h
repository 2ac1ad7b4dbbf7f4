// The positions the board column shows.
#pragma once

#include "chess/position.h"

namespace app {
struct AppState;
}

namespace views {
// The game's start position with its moves made.
chess::Position game_position(const app::AppState&);
// The puzzle board in Puzzle mode, the game position otherwise.
chess::Position shown_position(const app::AppState&);
}
