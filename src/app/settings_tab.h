// The settings tab's handling, and what a background refresh of the settings copy takes from
// the tab. How each field stands in the tab is in app/settings_fields.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include "app/task.h"
#include "app/settings.h"
#include "app/settings_fields.h"
#include "model/language.h"
#include "model/settings_enums.h"
#include "model/settings_tab.h"

namespace app {

// The tab as it starts from the settings read at start.
SettingsTab settings_tab_from(const PellmoraConfig&);
// The tab's values that a refresh applies to the file's current record.
SettingsRefresh settings_refresh_from(const SettingsTab&);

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
