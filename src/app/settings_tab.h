// The settings tab's handling, and what a background refresh of the settings copy takes from
// the tab.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include "app/handlers.h"
#include "app/settings.h"
#include "model/language.h"
#include "model/settings_enums.h"
#include "model/settings_tab.h"

namespace app {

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
