// The opening trainer's panel, the right column of the Course mode: the opening's name, the
// book choice, the book's candidate moves with their weights and shares, and the moves played.
#pragma once

#include <string>
#include <vector>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

// The colour of a candidate's share in percent: green from 50, orange from 15, red below.
toolkit::Color share_colour(float share);

// "1. e4 e5 2. Nf3 " for the played moves, "Start" for none.
std::string move_sequence_text(const std::vector<std::string>& san_moves);

toolkit::Element<app::Message> trainer_panel(const app::AppState&);

}
