// Puts puzzles on the puzzle board: the list a search delivers, loading a puzzle with the
// opponent's opening move played, stepping through the list, and hints.
#pragma once

#include <optional>
#include <vector>
#include "model/puzzle_list.h"

namespace app {
struct AppState;
}

namespace board {

// Loads the current puzzle, first stepping to the next one when `advance` is set. A puzzle
// whose position or solution does not play (or an empty list) is not loaded: the puzzle is
// closed with a status instead.
void load_puzzle(app::AppState&, bool advance);

// One step on in the list; nothing at its last puzzle. The caller loads the puzzle.
void next_puzzle(app::AppState&);
// One step back and loads that puzzle; nothing at the first puzzle or outside Puzzle mode.
void previous_puzzle(app::AppState&);
// Goes to the typed 1-based puzzle number when it is one of the list, and loads the puzzle; a
// text that is no such number reloads the current puzzle.
void go_to_puzzle(app::AppState&);
// Marks the from square and the arrow of the next solution move; clears them at the end.
void show_hint(app::AppState&);

// A search's result: none when the search failed.
void load_search_results(app::AppState&, std::optional<puzzles::PuzzleList> results);

}
