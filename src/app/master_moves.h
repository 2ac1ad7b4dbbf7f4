// The masters explorer's statistics of the position on the board: its key and the lookup.
#pragma once

#include <string>
#include "app/task.h"
#include "openings/explorer_client.h"
#include "openings/master_game.h"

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
// Where the state's explorer asks (the real service when the state has none).
openings::ExplorerRequest explorer_request(const AppState&);

// Downloads a top game on a worker and delivers MasterGameDownloaded with its PGN text (none
// on any failure) and the two labels to give back when no game came.
Task fetch_master_game(
    std::string id, openings::GameExportRequest request, std::string white, std::string black);

// A top-game row of the master-moves page (values from master_game_offset up): the game of the
// cached answer for the position on the board is downloaded, its players shown over the board
// meanwhile. A row past the answer's top games, or no cached answer, changes nothing.
Task select_master_game(AppState&, std::size_t row);

}
