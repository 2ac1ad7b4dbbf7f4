// The window's events that update handles itself: the close request and resizes.
#pragma once

#include <chrono>
#include <string>
#include "app/handlers.h"
#include "model/engine_output.h"

namespace app {

struct AppState;

Task on_close_requested(AppState&);
Task on_window_resized(AppState&, float width, float height);

// The most the close request waits on the main thread for room in a full engine channel;
// past it the engine counts as unreachable and the window closes without it.
inline constexpr std::chrono::milliseconds exit_send_limit { 1000 };

// Sends "EXIT", waiting while the channel is full but not past `limit`. False when the engine
// stream has ended or never made room.
bool send_exit(board::EngineSender&, std::chrono::milliseconds limit = exit_send_limit);

}
