// The live engine seen from the board: its analysis on the board, the engine's own moves when
// the user plays against it, and the game controls of that game (new game, side, takeback,
// redo). The engine switching itself is in engine_control.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include "chess/position.h"
#include "model/engine_output.h"
#include "model/game.h"

namespace app {
struct AppState;
}

namespace board {

// An evaluation text in pawns from White's side: ±100 for a mate text (one holding "M"),
// negative when it holds "-"; 0 for a text that is no number.
float eval_from_text(std::string_view);

// Offers the current position of the board to the running engine without waiting: dropped when
// there is no sender, the channel is full or the stream has gone. True when it was taken.
bool send_current_position(app::AppState&);

// The board knows nothing of the openings: where a move was played or taken back below, the
// caller follows it with the opening label (and, after a played move, the position refresh).

// Shows the engine's analysis and, in Engine mode on the engine's turn, plays its best move;
// true when the engine played it.
bool apply_engine_output(app::AppState&, const EngineOutput&);

// A new game from the standard start position; the engine is told it unless the user plays both
// sides.
void new_vs_engine_game(app::AppState&);
// The colour the user plays (0 White, 1 Black); in Engine mode the engine is asked to move when
// it is now its turn.
void set_human_side(app::AppState&, std::uint8_t colour);
// One move back and forth through the played moves; a running engine is told the new position.
// False when there was no move to take back or replay.
bool takeback_move(app::AppState&);
bool redo_move(app::AppState&);

}
