// Parts of the application core that come with later work, declared in their own headers;
// until then each does as little as the program needs to run.
#include "app/version_check.h"
#include "model/state.h"

namespace app {
}
