// The texts that connect the search enumerations with the puzzle data: the theme key of each
// puzzle theme, the opening tag of each opening family and the variations of each family. The
// same texts are message ids of the translation files.
#pragma once

#include <string_view>
#include <vector>
#include "model/settings_enums.h"

namespace puzzles {

// The empty text for All, which every theme list contains.
std::string_view theme_tag_name(app::PuzzleTheme);

// The empty text for Any, which has no tag.
std::string_view opening_tag_name(app::Openings);

// For a family with named variations: "Any_Variation" of that family, then its variations in
// offering order. For every other value: the single entry "Any_Variation" of Any.
std::vector<app::Variation> variation_list(app::Openings family);

}
