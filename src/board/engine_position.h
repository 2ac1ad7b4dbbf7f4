// Telling the running engine the position the board shows.
#pragma once

#include <string>
#include "model/engine_output.h"
#include "runtime/task.h"

namespace app {
struct Message;
}

namespace board {

// Sends the position to the running engine, waiting on a worker while its channel is full;
// a stream that has ended is ignored. Delivers Tick.
runtime::Task<app::Message> send_engine_position(EngineSender, std::string fen);

}
