// Every message id the program looks up with translate(), so that tests can hold the
// translation files to it.
#pragma once

#include <span>
#include <string_view>

namespace app {
// The interface texts, then the labels of the language, puzzle-theme, opening and variation
// pick lists, taken from their vocabularies (the last three are the tags of the puzzle data).
// No id appears twice.
std::span<const std::string_view> all_message_ids();
}
