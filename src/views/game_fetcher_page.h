// The game fetcher page of the right column ("Download Games"): a Lichess card and a Chess.com
// card, each with a user-name box, a colour choice, the fetch button or the progress text, and
// the status that update leaves.
#pragma once

#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

toolkit::Element<app::Message> game_fetcher_page(const app::AppState&);

}
