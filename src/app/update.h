// The one function through which a message changes the application state.
#pragma once

#include <array>
#include "app/task.h"
#include "model/message.h"

namespace app {

struct AppState;

// Runs the handling of the message's kind and returns the task that follows.
Task update(AppState&, Message);

// The handling of each message kind, by the kind's index: the program's table calls the kind's
// handler, the overload `on(AppState&, const Message::Kind&)` that the handlers headers declare.
// Tests put recorders in place of handlings to see where a message goes. Messages that are
// handled by turning them into other messages go through the same table again.
struct Dispatch;
using Handling = Task (*)(AppState&, Message&&, const Dispatch&);
struct Dispatch {
    std::array<Handling, message_kind_count> handlings;
};
const Dispatch& program_dispatch();
Task dispatch(AppState&, Message, const Dispatch&);

}
