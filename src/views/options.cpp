/*
 * Turns option values into the text shown for them and builds the lists those values are picked
 * from. Labels come from fixed arrays indexed by the enumerator's value, from entries found
 * through app::find_entry, or from message ids passed to app::translate. Theme, opening and
 * variation options carry their display language with them, so their labels depend on no other
 * state here. A value without a label or an entry gives an empty string.
 */
#include "views/options.h"

#include <array>
#include <string_view>
#include "lang/lang.h"
#include "puzzles/vocabulary.h"

namespace views {
namespace {
    template <typename E> std::vector<E> all_values()
    {
        auto members = app::all_members<E>();
        return { members.begin(), members.end() };
    }

    // Looks the label up by the enumerator's numeric value, so each array must list its labels in
    // the order of those values. An index past the end gives an empty string: with 3 labels, value
    // 2 gives the last one and value 3 gives none. A negative value becomes a huge index in the
    // cast and fails the same test.
    template <typename E, std::size_t N>
    std::string label_of(const std::array<std::string_view, N>& labels, E value)
    {
        std::size_t index = static_cast<std::size_t>(value);
        return index < N ? std::string(labels[index]) : std::string();
    }
}

std::string panel_tab_label(PanelTab tab)
{
    static constexpr std::array<std::string_view, 8> labels { "Search & Puzzles", "Settings",
        "Current Puzzle", "Notation", "Reference DB", "Explorer", "Download Games", "About App" };
    return label_of(labels, tab);
}

std::string side_option_label(SideOption side)
{
    static constexpr std::array<std::string_view, 3> labels { "White", "Black", "Both Sides" };
    return label_of(labels, side);
}

std::string piece_theme_label(app::PieceTheme theme)
{
    const auto* entry = app::find_entry(theme);
    return entry ? std::string(entry->label) : std::string();
}

std::string board_theme_label(app::BoardTheme theme)
{
    const auto* entry = app::find_entry(theme);
    return entry ? std::string(entry->label) : std::string();
}

std::string language_label(const app::LanguageOption& option)
{
    // Two languages meet here: `offered` picks which name is shown and `display` the language it
    // is written in.
    return app::translate(option.display, app::language_name_id(option.offered));
}

std::string theme_label_id(app::PuzzleTheme theme)
{
    const auto* entry = app::find_entry(theme);
    return entry ? std::string(entry->message_id) : std::string();
}

std::string opening_label_id(app::Openings opening)
{
    const auto* entry = app::find_entry(opening);
    return entry ? std::string(entry->message_id) : std::string();
}

std::string theme_label(const puzzles::ThemeOption& option)
{
    return app::translate(option.lang, theme_label_id(option.theme));
}

std::string opening_label(const puzzles::OpeningOption& option)
{
    return app::translate(option.lang, opening_label_id(option.opening));
}

std::string variation_label(const puzzles::VariationOption& option)
{
    return app::translate(option.lang, option.variation.name);
}

std::vector<PanelTab> panel_tab_options()
{
    using P = PanelTab;
    // This order is the menu's own. Labels are found by value, so moving an entry here does not
    // touch the label array.
    return { P::Search, P::Settings, P::CurrentPuzzle, P::GameFetchers, P::Notation, P::MasterMoves,
        P::GameLibrary, P::About };
}

std::vector<SideOption> side_options()
{
    return { SideOption::White, SideOption::Black, SideOption::BothSides };
}

std::vector<app::PieceTheme> piece_theme_options()
{
    return all_values<app::PieceTheme>();
}

std::vector<app::BoardTheme> board_theme_options()
{
    return all_values<app::BoardTheme>();
}

std::vector<puzzles::ThemeOption> theme_options(app::Language display)
{
    std::vector<puzzles::ThemeOption> options;
    for (app::PuzzleTheme theme : all_values<app::PuzzleTheme>())
        options.push_back({ display, theme });
    return options;
}

std::vector<puzzles::OpeningOption> opening_options(app::Language display)
{
    std::vector<puzzles::OpeningOption> options;
    for (app::Openings opening : all_values<app::Openings>())
        options.push_back({ display, opening });
    return options;
}

std::vector<puzzles::VariationOption> variation_options(app::Openings family, app::Language display)
{
    std::vector<puzzles::VariationOption> options;
    // Moving takes the contents out of the list's elements, so variation_list must return a list
    // that is not read again. The display language comes second in this option, unlike in the
    // theme and opening options.
    for (app::Variation& variation : puzzles::variation_list(family))
        options.push_back({ std::move(variation), display });
    return options;
}

}
