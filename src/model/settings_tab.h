// The settings tab's state: its boxes, switches and choices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include "model/language.h"
#include "model/settings_enums.h"

namespace app {

struct SettingsTab {
    std::string engine_path_text;
    std::string pdf_pages_text;
    std::string puzzle_db_location_text;
    std::string search_limit_text;
    std::string status_text; // translated when set
    bool status_is_error = false; // the status reports a failed Save
    std::string trainer_book_path_text;
    std::string lichess_token_text;
    std::optional<std::string> pgn_path_text;
    // The game database whose games the library holds, so that a settings record naming the
    // same database does not read it again.
    std::optional<std::string> loaded_pgn_path;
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

    // Every refresh and every Save takes the next number; an answer older than the newest one
    // applied is stale, so a refresh that started before a Save cannot undo it.
    std::uint64_t last_generation = 0;
    std::uint64_t applied_generation = 0;
    std::uint64_t saved_generation = 0;
};

// The tab's values that a background refresh applies to the file's current record.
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

}
