// Every message id the program looks up with translate(), so that tests can hold the
// translation files to it.
#pragma once

#include <span>
#include <string_view>

namespace app {
// The interface texts, then the labels of the puzzle-theme, opening and variation pick lists,
// whose ids are the tags of the puzzle data. No id appears twice.
std::span<const std::string_view> all_message_ids();
}
