// The settings tab's state: its boxes, switches and choices, and what a background refresh of
// the settings copy takes from it.
#pragma once

#include <optional>
#include <string>
#include "app/language.h"
#include "app/settings.h"
#include "app/settings_enums.h"

namespace app {

struct SettingsTab {
    std::string engine_path_text;
    std::string pdf_pages_text;
    std::string puzzle_db_location_text;
    std::string search_limit_text;
    std::string status_text; // translated when set
    std::string trainer_book_path_text;
    std::string lichess_token_text;
    std::optional<std::string> pgn_path_text;
    // The kept window size: saved at close and restored when the compact form is left.
    float window_width = 1010.0f;
    float window_height = 680.0f;
    Language lang = Language::English;
    Language selected_language = Language::English;
    bool maximized = false;
    bool play_sound = true;
    bool auto_load_next = true;
    bool flip_board = false;
    bool show_coordinates = false;
    PieceTheme piece_theme = PieceTheme::Cburnett;
    BoardTheme board_theme = BoardTheme::Blue;
};

// The tab as it starts from the settings read at start.
SettingsTab settings_tab_from(const PellmoraConfig&);

// The tab's values that a refresh applies to the file's current record.
struct SettingsRefresh {
    std::string engine_path_text;
    std::string lichess_token_text;
    bool play_sound = true;
    bool auto_load_next = true;
    bool flip_board = false;
    bool show_coordinates = false;
    Language lang = Language::English;
    PieceTheme piece_theme = PieceTheme::Cburnett;
    BoardTheme board_theme = BoardTheme::Blue;
};

SettingsRefresh settings_refresh_from(const SettingsTab&);

}
