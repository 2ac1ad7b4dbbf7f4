// The user's moves on the board in Puzzle mode: each move is compared with the puzzle's
// solution; a right move is played with the opponent's reply, a wrong one changes nothing.
#pragma once

#include <cstdint>
#include <chrono>
#include <cstddef>
#include <string_view>
#include "chess/position.h"
#include "model/message.h"
#include "runtime/clock.h"
#include "runtime/task.h"

namespace app {
struct AppState;
}

namespace board {

// The gap between the sound of a right puzzle move and the sound of the opponent's reply.
inline constexpr std::chrono::milliseconds reply_sound_delay { 250 };

// Clears the drawn marks: the user's arrows, the one being drawn, the hint and the engine's.
void clear_drawn_marks(app::AppState&);

// The user's move in Puzzle mode, by click pair or drop. It clears the drawn marks, then plays
// the move if it is the solution's. The returned task plays the reply's sound after its pause,
// on a worker, so the window never waits; `clock` times that pause.
runtime::Task<app::Message> make_puzzle_move(app::AppState&, std::uint8_t from, std::uint8_t to,
    const runtime::Clock& clock = runtime::Clock::system());

// The sound of a move by its English SAN and the position after it: checkmate (when
// `with_mate` is set), else check, else capture, else a plain move.
std::size_t move_sound(const chess::Position& after, std::string_view english_san, bool with_mate);

}
