// The task that update and every handler return: background work and window actions whose
// results come back as messages.
#pragma once

#include "model/message.h"
#include "runtime/task.h"

namespace app {

struct AppState;
using Task = runtime::Task<Message>;

}
