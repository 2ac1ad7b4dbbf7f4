// The game database's reply in Training mode: when it is the computer's turn, the reply that
// the database chose for the position is played on the game board.
#pragma once

#include "model/message.h"
#include "runtime/task.h"

namespace app {
struct AppState;
}

namespace board {

// Plays `trainer_reply` when the mode is Training, the user plays one side and it is the other
// side's turn. The task is the position refresh after the reply; none when nothing was played.
runtime::Task<app::Message> check_and_make_pgn_move(app::AppState&);

}
