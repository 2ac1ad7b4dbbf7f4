// The next-move statistics of the position on the board, from the games of the game library.
#pragma once

namespace app {
struct AppState;
}

namespace openings {

// Fills the master-move rows, the game rows (at most 30), the move arrows, the most played move
// (as the top move and the Training reply) and the summary from the library games that reach
// the current position. Changes nothing when the library is empty or no game continues from
// the position.
void master_move_stats(app::AppState&);

}
