// The named variations of the opening families: each name is the variation's text in the
// opening tags of the puzzle data and the message id of its label.
#pragma once

#include <span>
#include <string_view>
#include "model/settings_enums.h"

namespace app {

struct FamilyVariations {
    Openings family;
    std::span<const std::string_view> names; // in the order the variation list offers them
};

// The twenty families that have named variations; every other family offers only
// "Any_Variation".
std::span<const FamilyVariations> named_variations();

}
