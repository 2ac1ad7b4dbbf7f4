// Opening labels of the position on the board, the trainer's book moves and scrambled files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include "runtime/task.h"

namespace app {
struct AppState;
struct Message;
}

namespace openings {
struct OpeningLine;
using OpeningLines = std::vector<OpeningLine>;

// The last-move mark, the opening label of the played moves and the master-move display.
void update_opening_name(app::AppState&);
// The same with another table's lines in place of the built-in one.
void update_opening_name(app::AppState&, const OpeningLines&);
// The position label; its task tells a running engine the position and, in the Classroom and
// Training modes, asks for the master moves or the database reply.
runtime::Task<app::Message> find_opening_name(app::AppState&);
void update_trainer_book_moves(app::AppState&);
// The trainer's reply in Course mode on the computer's turn: one of the candidate moves, played
// on the game with its texts and sound; the candidates and the label then follow the position.
// The candidate is drawn with a generator seeded from the system's entropy on first use; the
// second form draws with the given one.
void make_computer_book_move(app::AppState&);
using BookMoveRandom = std::mt19937_64;
void make_computer_book_move(app::AppState&, BookMoveRandom&);
// Brings the game to the position after `moves` moves by taking moves back or replaying them.
void jump_to_move(app::AppState&, std::size_t moves);
}
