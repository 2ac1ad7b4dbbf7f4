// The screens and pages that the root view composes but that are built elsewhere: the side
// panel with its three pages, the floating control centre, the position-setup page and the
// player report.
#pragma once

#include <string>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"
#include "views/player_report_view.h"
#include "views/root_view.h"

namespace views {

// The responsive area's content: main_view with the side panel's three pages.
toolkit::Element<app::Message> side_panel_view(const app::AppState&, toolkit::Size area);

toolkit::Element<app::Message> control_center_view(const app::AppState&, const PuzzleNavigation&);

toolkit::Element<app::Message> setup_page_view(const app::AppState&);

}
