// The user's moves on the game board: free analysis (Classroom), play against the engine,
// play against the game database (Training) and the opening trainer (Course).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "board/game_record.h"
#include "chess/position.h"
#include "chess/types.h"
#include "model/game.h"
#include "model/message.h"
#include "runtime/task.h"

namespace app {
struct AppState;
}

namespace board {

// Plays the user's move in the current mode other than Puzzle, after the drawn marks were
// cleared. The task is the position refresh, the redo of the next move of a taken-back line,
// or none when the move was refused.
runtime::Task<app::Message> make_mode_move(app::AppState&, std::uint8_t from, std::uint8_t to);

// A one-shot task that replays the next taken-back move.
runtime::Task<app::Message> redo_task();

// How the numbered text of a replaced line separates its moves.
enum class VariationSpacing : std::uint8_t {
    Single, // "12. Nf3 Nf6 13. d4"
    BlankAfterEach, // every move followed by a blank, a Black move after a White one by two
};

// The numbered text of the taken-back moves (most recently taken back last, so read from the
// back) when they start at ply `ply`: "1. e4 e5 2. Nf3", "2...Nc6 3. Bb5".
std::string variation_text(
    const std::vector<std::string>& redo_moves, std::size_t ply, VariationSpacing);

}
