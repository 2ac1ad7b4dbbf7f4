// The main screen: the board column (player bars, evaluation bar, board, status line, mode
// bar) and, beside it, the right column with one page at a time.
#pragma once

#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

// The main screen's fixed widths: the right column and its gap, and the mode bar under the board
// (the side pick list and the five mode radios), which the board column is never narrower than.
inline constexpr float right_column_width = 430;
inline constexpr float column_gap = 10;
inline constexpr float mode_bar_width = 570;

// The smallest window the main screen fits in: the narrowest board column beside the right
// column, over the smallest board (25-px squares) with its bars.
inline constexpr toolkit::Size minimum_window_size {
    mode_bar_width + column_gap + right_column_width, 130 + 8 * 25
};

// The side of a board square for the area the main screen fills. Beside the right column the
// board leaves its room.
float square_size_for(
    toolkit::Size area, bool right_panel_visible, bool show_coordinates, bool eval_bar_shown);

// The puzzle's side is Black, or the flip-board switch is on, but not both.
bool is_flipped(const app::AppState&);

// The three pages the side panel builds for the right column.
struct SidePages {
    toolkit::Element<app::Message> search { toolkit::Kind::Column };
    toolkit::Element<app::Message> settings { toolkit::Kind::Column };
    toolkit::Element<app::Message> current_puzzle { toolkit::Kind::Column };
};

toolkit::Element<app::Message> board_column(const app::AppState&, toolkit::Size area);

toolkit::Element<app::Message> main_view(const app::AppState&, toolkit::Size area, SidePages);

// The right column: the page that panel_tab names (its own issue fills it out).
toolkit::Element<app::Message> right_column(const app::AppState&, SidePages);

}
