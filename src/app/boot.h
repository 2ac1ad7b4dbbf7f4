// Building the application state at start.
#pragma once

#include "app/settings.h"
#include "model/state.h"

namespace app {

// The start values of every field from the settings read at start (`startup`, which fills the
// tabs) and the state's own copy (`current`), with no data file read.
AppState initial_state(
    const PellmoraConfig& startup, const PellmoraConfig& current, bool db_present);

// The state the program starts with.
AppState boot(bool db_present);

// Whether the puzzle file named by the settings is there: a path whose metadata can be read.
bool puzzle_file_present(const std::string& path);

}
