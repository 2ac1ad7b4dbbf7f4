// The settings tab's state: its boxes, switches and choices, and what a background refresh of
// the settings copy takes from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include "app/handlers.h"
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

// The page-count box: a signed 32-bit decimal with an optional sign.
std::optional<std::int32_t> parse_page_count(std::string_view text);
// The results-limit box: an unsigned 64-bit decimal with an optional "+".
std::optional<std::uint64_t> parse_results_limit(std::string_view text);

// Applies one message of the tab to the tab and the state's settings copy; returns the
// background refresh, a file dialog, Save's answer or nothing.
Task update_settings_tab(SettingsTab&, PellmoraConfig& settings, const SettingsTabMessage&);
// The same, with the settings file given (for tests).
Task update_settings_tab(SettingsTab&, PellmoraConfig& settings, const SettingsTabMessage&,
    const std::filesystem::path& settings_file);

// Whether a SettingsSaved answer of this generation is still current; marks it applied.
bool take_settings_answer(SettingsTab&, std::uint64_t generation);
// Whether the answer of this generation came from Save rather than a refresh.
bool is_saved_answer(const SettingsTab&, std::uint64_t generation);

}
