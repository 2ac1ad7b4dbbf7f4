// The body of the engine stream: runs the engine at `path`, analyses from `fen` with the
// search `limit`, hands its command sender over in EngineReady, then reports EngineOutputReceived
// after each pause of the engine and StopEngine when the engine has ended.
#pragma once

#include <stop_token>
#include <string>
#include "runtime/channel.h"

namespace app {
struct Message;
}

namespace board {
void run_engine(std::string path, std::string limit, std::string fen,
    runtime::Sender<app::Message> out, std::stop_token stop);
}
