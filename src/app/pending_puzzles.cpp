// Services of the puzzle library that the application core calls, declared in their own
// headers. Each is built with its part of that subsystem, which then takes its definition out
// of this file; until then it does nothing.
#include "puzzles/download.h"

#include "app/message.h"
#include "app/state.h"

namespace puzzles {
void download_puzzle_db(runtime::Sender<app::Message>, std::stop_token)
{
    // FIXME: built with the puzzle-database download
}
}
