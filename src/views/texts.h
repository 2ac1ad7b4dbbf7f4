// The fixed texts the views show, so that the window's font atlas holds their characters
// (emoji above all) from the start.
#pragma once

#include <string>
#include <vector>

namespace views {
std::vector<std::string> fixed_texts();
}
