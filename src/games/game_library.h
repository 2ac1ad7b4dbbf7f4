// The game library: the list of the user's PGN games in the application state, and putting one
// game on the analysis board.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "model/pgn_game.h"
#include "runtime/task.h"

namespace app {
struct AppState;
struct Message;
}

namespace games {

inline constexpr std::string_view book_label = "📖 Book";
// How many opening moves of a game without comments are labelled as book moves.
inline constexpr std::size_t book_label_moves = 10;

// Makes the list the library (both library lists) and refreshes the opening label.
void set_game_library(app::AppState&, std::vector<PgnGame> games);

// The games of a chosen PGN file, keeping its text as the library's text; none when no path was
// chosen or the file cannot be read as UTF-8 text, which the status line then tells.
std::optional<std::vector<PgnGame>> load_pgn_file(
    app::AppState&, const std::optional<std::string>& path);

// The loaders below put a game on the board in the Classroom mode, rewound to its start with
// every move ready to redo. Their task tells a running engine the start position.

// The first game of the text, without labels or variations; nothing changes when the text holds
// no game.
runtime::Task<app::Message> load_pgn_text(app::AppState&, std::string_view text);
// The same with a game already read.
runtime::Task<app::Message> load_pgn_game(app::AppState&, const PgnGame&);

// Puts the first game of the pasted PGN text on the board at its start, in the Classroom mode
// with the trainer's and the explorer's arrows off, and makes the pasted games the library.
// None when the text holds no game (nothing then changes); else the task that tells a running
// engine the start position.
std::optional<runtime::Task<app::Message>> analyze_pgn_input(app::AppState&);

// The game at that row of the shown library list, with its comments as labels (or book labels
// on its first moves when it has none) and its variations; a row past the list changes nothing.
runtime::Task<app::Message> load_library_game(app::AppState&, std::size_t row);

}
