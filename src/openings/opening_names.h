// Opening labels of the position on the board, the trainer's book moves and scrambled files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include "runtime/task.h"

namespace app {
struct AppState;
struct Message;
}

namespace openings {
// The last-move mark, the opening label of the played moves and the master-move display.
void update_opening_name(app::AppState&);
// The position label; its task tells a running engine the position and, in the Classroom and
// Training modes, asks for the master moves or the database reply.
runtime::Task<app::Message> find_opening_name(app::AppState&);
void update_trainer_book_moves(app::AppState&);
// The text of a file scrambled with the program's repeating key; none when unreadable.
std::optional<std::string> read_scrambled_file(const std::filesystem::path&);
}
