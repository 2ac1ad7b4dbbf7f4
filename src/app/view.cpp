#include "app/view.h"

#include "app/state.h"

namespace app {

toolkit::Element<Message> view(const AppState& state)
{
    // FIXME: the screens (update page, setup page, dashboard, main screen, database-missing
    // page) come with the views; until then the window shows the status line alone.
    return toolkit::Element<Message>(toolkit::text(state.status));
}

}
