// The values of the pick lists and the label each value shows: the same text in the closed
// field, in the open menu and in the field's width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "model/language.h"
#include "model/options.h"
#include "model/search_tab_state.h"
#include "model/settings_enums.h"

namespace views {

// Fixed English labels.
std::string panel_tab_label(PanelTab);
std::string side_option_label(SideOption);
std::string piece_theme_label(app::PieceTheme);
std::string board_theme_label(app::BoardTheme);

// Translated labels, in the option's own display language; a missing message shows its id.
std::string language_label(const app::LanguageOption&);
std::string theme_label(const puzzles::ThemeOption&);
std::string opening_label(const puzzles::OpeningOption&);
std::string variation_label(const puzzles::VariationOption&);

// The message id behind a theme or opening label.
std::string theme_label_id(app::PuzzleTheme);
std::string opening_label_id(app::Openings);

// The values of each list, in the order the list offers them. The page list puts "Download
// Games" fourth, after "Current Puzzle".
std::vector<PanelTab> panel_tab_options();
std::vector<SideOption> side_options();
std::vector<app::PieceTheme> piece_theme_options();
std::vector<app::BoardTheme> board_theme_options();
std::vector<puzzles::ThemeOption> theme_options(app::Language display);
std::vector<puzzles::OpeningOption> opening_options(app::Language display);
// "Any_Variation" first, then the family's named variations.
std::vector<puzzles::VariationOption> variation_options(app::Openings, app::Language display);

}
