// The masters explorer's statistics of the position on the board: its key and the lookup.
#pragma once

#include <string>
#include "app/task.h"
#include "openings/explorer_client.h"

namespace app {

struct AppState;

// The key of the current position in explorer requests, in the cache and in their messages:
// the FEN of the game's current position with the move counters "0 1".
std::string master_position_key(const AppState&);

// Asks the explorer about the position on a worker and delivers MasterMovesReceived with the
// key and the answer, none on any failure. The API token is the one settings.json holds when
// the request starts (a token saved a moment ago is sent); the token of `request` is not used.
// Tests give the address of a server of their own in `request`.
Task fetch_explorer_moves(std::string key, openings::ExplorerRequest request = {});

}
