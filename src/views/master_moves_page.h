// The Reference DB page of the right column: the masters' moves of the position on the board
// with their games and win-draw-loss bars, the explorer's switch, and the position's top games.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"
#include "toolkit/style.h"

namespace views {

// A share read back out of a row's text: what follows the letter's first occurrence, up to the
// first "%", leading ":" removed, read as a number; 0 when the letter is missing or the rest is
// not a number.
float read_share(std::string_view text, char letter);

// The widths of the three segments of a win-draw-loss bar 240 wide: win and loss at least 32,
// draw at least 22.
struct BarWidths {
    float win = 0, draw = 0, loss = 0;
    bool operator==(const BarWidths&) const = default;
};
BarWidths bar_widths(float win, float draw, float loss);

// "🌐 Mega Database {year}" while the explorer is on, "Mega Database {year}" while it is off.
std::string explorer_toggle_label(bool enabled, int year);
int utc_year(std::chrono::system_clock::time_point);

toolkit::ContainerStyle win_segment_style(const toolkit::Theme&);
toolkit::ContainerStyle draw_segment_style(const toolkit::Theme&);
toolkit::ContainerStyle loss_segment_style(const toolkit::Theme&);
toolkit::ButtonStyle top_game_button_style(const toolkit::Theme&, toolkit::ButtonStatus);
toolkit::ContainerStyle top_game_card_style(const toolkit::Theme&);

// The page for the state, the toggle labelled with the year of `now` in UTC.
toolkit::Element<app::Message> master_moves_page(
    const app::AppState&, std::chrono::system_clock::time_point now);

}
