// The window's content: exactly one screen, the first whose condition holds: the update
// page, the position-setup page, the player-report dashboard, the main screen, or the page
// that offers the puzzle database's download.
#pragma once

#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

// What the main screen derives for the control centre on every build.
struct PuzzleNavigation {
    bool has_previous = false;
    bool has_next = false;
    bool is_favourite = false;
    bool restore_available = false;
};

// is_favourite asks the favourites database, and only when a puzzle list is loaded.
PuzzleNavigation puzzle_navigation(const app::AppState&);

toolkit::Element<app::Message> root_view(const app::AppState&);

toolkit::Element<app::Message> update_page(const app::VersionInfo&, bool forced);
toolkit::Element<app::Message> dashboard_view(const app::AppState&);
toolkit::Element<app::Message> database_missing_page(const app::AppState&);
toolkit::Element<app::Message> main_screen(const app::AppState&);

}
