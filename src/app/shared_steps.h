// Steps that the handlings of several message families share.
#pragma once

#include <string>
#include <string_view>
#include "app/task.h"

namespace app {

struct AppState;

// The opening label and last-move mark follow the position, and the returned task tells a
// running engine the position (and, in the Classroom and Training modes, asks for the next
// master moves or the database reply).
Task position_refresh(AppState&);

// In the Course mode the trainer's candidate moves follow the position.
void trainer_refresh(AppState&);

// The sound of a move just made on the game board, from its English SAN text, when sounds are
// switched on and an audio output is open: checkmate, else check, else capture, else a move.
std::size_t move_sound_index(const AppState&, std::string_view english_san);
void play_move_sound(const AppState&, std::string_view english_san);

// Empties the user's arrows and the engine's arrows, evaluation text and lines.
void clear_engine_display(AppState&);

// Offers a command to the running engine without waiting: dropped when there is no engine,
// when its channel is full or when it has closed. Returns whether it was taken.
bool offer_engine_command(AppState&, std::string command);

}
