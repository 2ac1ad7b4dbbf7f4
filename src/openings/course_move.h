// The user's move in Course mode: a move of the trainer's book is played and answered with the
// trainer's own move; any other move is refused.
#pragma once

#include <cstdint>
#include "runtime/task.h"

namespace app {
struct AppState;
struct Message;
}

namespace openings {
// Plays the user's move after the drawn marks were cleared. The task is the position refresh,
// or none when the move is not in the book.
runtime::Task<app::Message> make_course_move(app::AppState&, std::uint8_t from, std::uint8_t to);
}
