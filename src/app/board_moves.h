// Where the board and the openings meet. The board plays, takes back and replays moves and
// knows nothing of the openings; each entry here lets the board do its part, then follows a
// changed position with the opening services: the opening label and, after a played move, the
// position refresh (the engine's position, the master moves or the database's reply).
#pragma once

#include <cstdint>
#include "model/engine_output.h"
#include "model/message.h"
#include "runtime/clock.h"
#include "runtime/task.h"

namespace app {
struct AppState;

// The single entry for a move the user makes on the board, by click pair or drop. It clears
// the drawn marks, then plays the move by the rules of the current mode. The task is the
// position refresh, the redo of the next move of a taken-back line or, in Puzzle mode, the
// reply's sound after its pause, played on a worker so the window never waits (`clock` times
// that pause); none when the move was refused.
runtime::Task<Message> make_user_move(AppState&, std::uint8_t from, std::uint8_t to,
    const runtime::Clock& clock = runtime::Clock::system());

// Shows the engine's analysis and, in Engine mode on the engine's turn, plays its best move; the
// task is the position refresh after a move the engine played, else none.
runtime::Task<Message> apply_engine_output(AppState&, const board::EngineOutput&);

// Plays the game database's reply in Training mode on the computer's turn (board's
// play_database_reply); the task is the position refresh after it, none when nothing was played.
runtime::Task<Message> check_and_make_pgn_move(AppState&);

// The board's game controls (vs_engine_controller.h), each followed by the opening label.
void new_vs_engine_game(AppState&);
void takeback_move(AppState&);
void redo_move(AppState&);

}
