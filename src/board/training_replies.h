// The game database's reply in Training mode: when it is the computer's turn, the reply that
// the database chose for the position is played on the game board.
#pragma once

namespace app {
struct AppState;
}

namespace board {

// Plays `trainer_reply` when the mode is Training, the user plays one side and it is the other
// side's turn; a running engine is told the new position. True when the reply was played: the
// caller then follows it with the opening label and the position refresh.
bool play_database_reply(app::AppState&);

}
