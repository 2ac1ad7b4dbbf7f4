// Services of the games and player reports that the application core calls, declared in their own
// headers. Each is built with its part of that subsystem, which then takes its definition out
// of this file; until then it does nothing.
#include "games/pgn_reading.h"

#include "model/message.h"
#include "model/state.h"

namespace games {
}
