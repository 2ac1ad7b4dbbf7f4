/*
 * Looks enumeration values up in the model's tables and copies out their texts, falling back to an
 * empty text or a one-entry list for a value without an entry.
 */
#include "puzzles/vocabulary.h"

#include "model/variations.h"

namespace puzzles {

std::string_view theme_tag_name(app::PuzzleTheme theme)
{
    const auto* entry = app::find_entry(theme);
    return entry ? entry->tag : std::string_view();
}

std::string_view opening_tag_name(app::Openings opening)
{
    const auto* entry = app::find_entry(opening);
    return entry ? entry->tag : std::string_view();
}

std::vector<app::Variation> variation_list(app::Openings family)
{
    for (const app::FamilyVariations& entry : app::named_variations()) {
        if (entry.family != family)
            continue;
        std::vector<app::Variation> list;
        // One slot more than the names, for the any entry in front: 3 names give 4 entries.
        list.reserve(entry.names.size() + 1);
        list.push_back({ std::string(app::any_variation_name), family });
        for (std::string_view name : entry.names)
            list.push_back({ std::string(name), family });
        return list;
    }
    return { app::Variation { std::string(app::any_variation_name), app::Openings::Any } };
}

}
