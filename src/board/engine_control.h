// Engine control: switching the engine on and off, its messages, play against it.
#pragma once

#include "runtime/task.h"

namespace app {
struct AppState;
struct Message;
}

namespace board {
// StartEngine, StopEngine(false) and EngineReady; the engine's output goes through
// apply_engine_output (vs_engine_controller.h).
runtime::Task<app::Message> on_engine_message(app::AppState&, app::Message);
// Clears the engine's state: switched off, no sender, no outputs.
void stop_engine(app::AppState&);
}
