// Building the application state at start.
#pragma once

#include <cstdint>
#include <memory>
#include "app/settings.h"
#include "app/task.h"
#include "model/state.h"

namespace openings {
class MasterCacheWriter;
}

namespace app {

// The start values of every field from the settings read at start (`startup`, which fills the
// tabs) and the state's own copy (`current`), with no data file read.
AppState initial_state(
    const PellmoraConfig& startup, const PellmoraConfig& current, bool db_present);

// The state the first frame shows: the settings, the book list, the sounds and the piece
// pictures. The data files come after it through load_start_files.
AppState boot(bool db_present);

// The size limits of openings.json and player_ids.txt; a larger file is left unread, with a
// line on standard error. (The master-move cache has its own, openings/master_cache.h.)
inline constexpr std::uint64_t max_openings_file_size = std::uint64_t(64) << 20;
inline constexpr std::uint64_t max_player_ids_file_size = std::uint64_t(64) << 10;

// openings.json, the opening names of the built-in table and player_ids.txt, read off the main
// thread, and the answers of megadatabase.json as the cache writer read them (none without a
// writer); a missing or broken file leaves its part empty.
Message::StartFilesRead read_start_files(const std::shared_ptr<openings::MasterCacheWriter>&);
Task load_start_files(std::shared_ptr<openings::MasterCacheWriter>);
// Takes the files in; what the user did meanwhile (explorer answers, player ids) stays.
Task on(AppState&, Message::StartFilesRead);

// Whether the puzzle file named by the settings is there: a path whose metadata can be read.
bool puzzle_file_present(const std::string& path);

}
