// The long-running sources of messages that the current state asks for.
#pragma once

#include <cstdint>
#include <string>
#include "model/message.h"
#include "runtime/subscription.h"

namespace app {

struct AppState;
using Subscription = runtime::Subscription<Message>;

// In this order: the window's uncaptured events (always); every pointer move and the left
// button's release while the control centre is dragged or resized; the puzzle download while
// it is requested; the engine stream while the engine is on. Does no other work.
Subscription subscription(const AppState&);

// The identities the toolkit tells the sources apart by: fixed for the first three, and for
// the engine the three texts it starts from, so that a change of any restarts it.
std::uint64_t window_events_identity();
std::uint64_t control_center_pointer_identity();
std::uint64_t download_identity();
std::uint64_t engine_identity(
    const std::string& path, const std::string& limit, const std::string& fen);

// The pointer filter of the control centre's drag.
std::optional<Message> control_center_pointer_filter(const runtime::Event&);

}
