// The search tab's state and the options of its pick lists, which carry the tab's language so
// that each option can label itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "model/language.h"
#include "model/settings_enums.h"

namespace puzzles {

struct ThemeOption {
    app::Language lang = app::Language::English;
    app::PuzzleTheme theme = app::PuzzleTheme::All;
    bool operator==(const ThemeOption&) const = default;
};

struct OpeningOption {
    app::Language lang = app::Language::English;
    app::Openings opening = app::Openings::Any;
    bool operator==(const OpeningOption&) const = default;
};

struct VariationOption {
    app::Variation variation;
    app::Language lang = app::Language::English;
    bool operator==(const VariationOption&) const = default;
};

// Side filter values: 0 any, 1 white, 2 black, 3 none chosen.
inline constexpr std::uint8_t side_none_chosen = 3;

struct SearchTabState {
    std::int32_t min_rating = 0;
    std::int32_t max_rating = 4500;
    std::int32_t min_popularity = 0;
    ThemeOption theme;
    OpeningOption opening;
    VariationOption variation;
    std::uint8_t side = 0;
    std::uint8_t source = 0; // 0 the puzzle CSV file, 1 the favourites table
    std::uint8_t promotion_piece = 4; // 1 knight, 2 bishop, 3 rook, 4 queen
    bool searching = false;
    std::uint64_t scanned = 0;
    std::uint64_t total = 0;
    std::uint64_t matched = 0;
    app::Language lang = app::Language::English;
    // The white pawn, knight, bishop, rook and queen of the current piece set, as image files.
    std::vector<std::string> promotion_icons;
};

}
