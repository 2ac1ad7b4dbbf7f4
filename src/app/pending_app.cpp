// Parts of the application core that come with later work, declared in their own headers;
// until then each does as little as the program needs to run.
#include "app/state.h"
#include "app/theme.h"
#include "app/version_check.h"

namespace app {
toolkit::Theme theme(const AppState&)
{
    // FIXME: built with the window theme; until then the toolkit's light theme.
    return toolkit::Theme::light();
}

Task check_version()
{
    // FIXME: built with the version check
    return Task::none();
}
}
