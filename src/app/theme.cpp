#include "app/theme.h"

#include "model/state.h"
#include "views/window_theme.h"

namespace app {

// The settings tab's choice, saved or not, so that a new board theme recolours the window at
// once.
toolkit::Theme theme(const AppState& state)
{
    return views::window_theme(state.settings_tab.board_theme);
}

}
