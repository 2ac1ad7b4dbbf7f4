// The screens that come with the right column, the side panel, the control centre, the setup
// page and the player report. Until they are built the root view composes these stand-ins.
#include "views/main_view.h"
#include "views/screens.h"

namespace views {

toolkit::Element<app::Message> right_column(const app::AppState& state, SidePages pages)
{
    // FIXME: the page picker, the other pages and the engine box come with the right column.
    switch (state.panel_tab) {
    case PanelTab::Search:
        return std::move(pages.search);
    case PanelTab::Settings:
        return std::move(pages.settings);
    case PanelTab::CurrentPuzzle:
        return std::move(pages.current_puzzle);
    default:
        return toolkit::Element<app::Message>(toolkit::Kind::Column);
    }
}

toolkit::Element<app::Message> side_panel_view(const app::AppState& state, toolkit::Size area)
{
    // FIXME: the search, settings and current-puzzle pages come with the side panel.
    return main_view(state, area, SidePages {});
}

toolkit::Element<app::Message> control_center_view(const app::AppState&, const PuzzleNavigation&)
{
    // FIXME: the floating control centre comes with its own panel.
    return toolkit::Element<app::Message>(toolkit::space(0, 0));
}

toolkit::Element<app::Message> setup_page_view(const app::AppState&)
{
    // FIXME: the position-setup page comes with the setup editor's views.
    return toolkit::Element<app::Message>(toolkit::space(toolkit::fill, toolkit::fill));
}

toolkit::Widget player_report_view(const games::PlayerReport&)
{
    // FIXME: the report's own view comes with the player report.
    return toolkit::space(0, 0);
}

bool is_favorite(const std::string&)
{
    // FIXME: the favourites database comes with the puzzle library.
    return false;
}

}
