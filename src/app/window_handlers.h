// The handlers of the window, engine switching and the closing sequence (window_handlers.cpp),
// and the window's events that update passes on: the close request and resizes.
#pragma once

#include <chrono>
#include <string>
#include "app/task.h"
#include "model/engine_output.h"

namespace app {

Task on(AppState&, const Message::WindowIdReceived&);
Task on(AppState&, const Message::ToggleCompactWindow&);
Task on(AppState&, const Message::StartEngine&);
Task on(AppState&, const Message::StopEngine&);
Task on(AppState&, const Message::EngineOutputReceived&);
Task on(AppState&, Message::EngineReady);
Task on(AppState&, const Message::WindowCloseConfirmed&);

Task on_close_requested(AppState&);
Task on_window_resized(AppState&, float width, float height);

// The most the close request waits on the main thread for room in a full engine channel;
// past it the engine counts as unreachable and the window closes without it.
inline constexpr std::chrono::milliseconds exit_send_limit { 1000 };

// Sends "EXIT", waiting while the channel is full but not past `limit`. False when the engine
// stream has ended or never made room.
bool send_exit(board::EngineSender&, std::chrono::milliseconds limit = exit_send_limit);

}
