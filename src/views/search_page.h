// The search page of the right panel: the search form, or while a search runs, a panel that
// says so.
#pragma once

#include <cstdint>
#include "model/message.h"
#include "model/search_tab_state.h"
#include "toolkit/element.h"

namespace views {

// scanned × 100 / total in whole numbers, 0 when total is 0 and never more than 100.
float search_progress(std::uint64_t scanned, std::uint64_t total);

toolkit::Element<app::Message> search_tab_view(const puzzles::SearchTabState&);

}
