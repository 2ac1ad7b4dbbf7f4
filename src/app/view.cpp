/*
 * Passes the state, read-only, to views::root_view and returns its element.
 */
#include "app/view.h"

#include "model/state.h"
#include "views/root_view.h"

namespace app {

toolkit::Element<Message> view(const AppState& state)
{
    return views::root_view(state);
}

}
