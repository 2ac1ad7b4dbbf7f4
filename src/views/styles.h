// The fixed looks the views give their containers, buttons, radios, pick lists and sliders.
// Every function ignores the theme except where it says it reads the palette. Container styles
// with a background of their own and no text colour give their content a text colour that
// reads on that background, so that the white text of the dark themes never lands on a light
// card.
#pragma once

#include <string>
#include "toolkit/style.h"
#include "toolkit/theme.h"

namespace views {

using toolkit::ButtonStatus;
using toolkit::ButtonStyle;
using toolkit::Color;
using toolkit::ContainerStyle;
using toolkit::Theme;

// -- Setup page ---------------------------------------------------------------------------
ContainerStyle setup_page_style(const Theme&);
ContainerStyle setup_board_frame_style(const Theme&);
toolkit::ContainerStyleFn setup_square_style(Color);
toolkit::ContainerStyleFn palette_piece_style(Color, bool selected);
toolkit::ContainerStyleFn eraser_style(Color);
toolkit::ButtonStyleFn side_to_move_button_style(Color);
ButtonStyle apply_button_style(const Theme&, ButtonStatus);
ButtonStyle cancel_button_style(const Theme&, ButtonStatus);

// -- Player-report dashboard and report ---------------------------------------------------
ContainerStyle report_background_style(const Theme&);
// The dashboard's card with the two user names.
ContainerStyle report_card_style(const Theme&);
ButtonStyle generate_report_button_style(const Theme&, ButtonStatus);
ButtonStyle close_dashboard_button_style(const Theme&, ButtonStatus);
ContainerStyle report_box_style(const Theme&);
ContainerStyle report_trend_card_style(const Theme&);
ContainerStyle report_phase_box_style(const Theme&);
ContainerStyle report_white_bar_style(const Theme&);
ContainerStyle report_black_bar_style(const Theme&);
ContainerStyle report_white_swatch_style(const Theme&);
ContainerStyle report_black_swatch_style(const Theme&);
// The player report's own cards (lighter than the dashboard's).
ContainerStyle report_view_card_style(const Theme&);
ContainerStyle backdrop_style(const Theme&);

// -- Control centre -----------------------------------------------------------------------
ContainerStyle control_center_panel_style(const Theme&);
ContainerStyle control_center_section_style(const Theme&);
ContainerStyle control_center_header_style(const Theme&);

// -- Game library results -----------------------------------------------------------------
ContainerStyle result_win_style(const Theme&);
ContainerStyle result_loss_style(const Theme&);
ContainerStyle result_draw_style(const Theme&);
// "1-0", "0-1" or anything else.
toolkit::ContainerStyleFn result_style(const std::string& result);

// -- Board squares --------------------------------------------------------------------------
// The text colour of every square style: (45, 45, 45) of 255.
inline constexpr Color square_text = Color::rgb8(45, 45, 45);
inline constexpr Color dark_highlight = Color::rgb8(170, 162, 58);
inline constexpr Color light_highlight = Color::rgb8(205, 210, 106);
ButtonStyle plain_square_button_style(const Theme&, ButtonStatus);
// Palette success colour (dark) and primary colour (light).
ButtonStyle dark_square_button_style(const Theme&, ButtonStatus);
ButtonStyle light_square_button_style(const Theme&, ButtonStatus);
ContainerStyle dark_square_style(const Theme&);
ContainerStyle light_square_style(const Theme&);
ButtonStyle dark_highlight_button_style(const Theme&, ButtonStatus);
ButtonStyle light_highlight_button_style(const Theme&, ButtonStatus);
ContainerStyle dark_highlight_square_style(const Theme&);
ContainerStyle light_highlight_square_style(const Theme&);
// Options of a choice: the chosen one on the palette's success colour, the others on primary.
ButtonStyle selected_button_style(const Theme&, ButtonStatus);
ButtonStyle plain_button_style(const Theme&, ButtonStatus);

// -- Shared by the pages ------------------------------------------------------------------
// From the extended palette, by status.
ButtonStyle panel_button_style(const Theme&, ButtonStatus);
ButtonStyle open_file_button_style(const Theme&, ButtonStatus);
ButtonStyle paste_button_style(const Theme&, ButtonStatus);
ButtonStyle lichess_fetch_button_style(const Theme&, ButtonStatus);
ButtonStyle chesscom_fetch_button_style(const Theme&, ButtonStatus);
ContainerStyle card_style(const Theme&);
ContainerStyle table_header_style(const Theme&);
ContainerStyle lichess_card_style(const Theme&);
ContainerStyle chesscom_card_style(const Theme&);
toolkit::RadioStyle radio_style(const Theme&, toolkit::RadioStatus);
toolkit::PickListStyle picker_style(const Theme&, toolkit::PickListStatus);
toolkit::MenuStyle picker_menu_style(const Theme&);
toolkit::SliderStyle slider_style(const Theme&, toolkit::SliderStatus);
// A text drawn in a colour fixed when it was built.
toolkit::TextStyleFn text_color_style(Color);

// -- Update page --------------------------------------------------------------------------
ContainerStyle update_backdrop_style(const Theme&);
ContainerStyle update_card_style(const Theme&);
ButtonStyle update_button_style(const Theme&, ButtonStatus);

}
