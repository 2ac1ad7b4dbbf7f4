// The current-puzzle page of the right panel: the puzzle's link, FEN, figures, themes and
// game address, with copy, open, screenshot and export buttons.
#pragma once

#include <string>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

inline constexpr const char* lichess_site = "https://lichess.org";

// The puzzle's page on the Lichess website.
std::string puzzle_link(const std::string& puzzle_id);

toolkit::Element<app::Message> puzzle_page(const app::AppState&);

}
