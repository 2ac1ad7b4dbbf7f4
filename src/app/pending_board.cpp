// Services of the board, play modes and engine that the application core calls, declared in their
// own headers. Each is built with its part of that subsystem, which then takes its definition out
// of this file; until then it does nothing.
#include "board/engine_control.h"
#include "board/engine_stream.h"

#include "model/message.h"
#include "model/state.h"

namespace board {
}
