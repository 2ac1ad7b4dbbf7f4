// The settings record and its file, settings.json in the application-data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include "base/result.h"
#include "model/settings.h"

namespace platform {
class TokenSeal;
}

namespace app {

// The defaults; `puzzle_db_location` points into the application-data folder, which this
// creates when it is missing.
PellmoraConfig default_settings();

// The strict reader: exactly one JSON object; unknown keys are skipped, a repeated key, a
// missing required key, a value of the wrong type or range, an unknown enumeration name or
// text after the object fail the read. A token that unseals is returned plain; any other
// token value is taken as the token itself.
Result<PellmoraConfig> settings_from_json(std::string_view text);

// The exact pretty form of the file, with the token sealed.
std::string settings_to_json(const PellmoraConfig&);

// What reading the file found; `settings` holds the defaults unless the file was read.
struct SettingsFile {
    enum class State { Read, Missing, Broken };
    State state = State::Missing;
    PellmoraConfig settings;
    std::string error; // why a broken file did not read
};
SettingsFile read_settings_file(const std::filesystem::path& path);

std::filesystem::path settings_path();

// Never fails: a file that cannot be opened gives the defaults, which are written back; a
// file that cannot be parsed gives the defaults and is left as it is.
PellmoraConfig load_settings();
PellmoraConfig load_settings(const std::filesystem::path& path);

// Replaces the file whole (a temporary file renamed over it, owner-only). A file that cannot
// be written is passed over silently; a failure while writing is reported on standard error.
void save_settings(const PellmoraConfig&);
void save_settings(const std::filesystem::path& path, const PellmoraConfig&);

// Reads the file again, lets `change` set its own fields and writes the record back. A file
// that exists but cannot be parsed is left alone rather than replaced by the defaults, so a
// hand-edited file with a typo keeps its settings; returns whether the file was written.
bool modify_settings(
    const std::filesystem::path& path, const std::function<void(PellmoraConfig&)>& change);

// Stores the window's size and maximized flag, silently on failure.
void save_window_state(float width, float height, bool maximized);
void save_window_state(
    const std::filesystem::path& path, float width, float height, bool maximized);

// The seal the token goes through; null restores the desktop's own. For tests.
void set_token_seal(platform::TokenSeal*);

// The record as read at start; loaded on first use and unchanged for the whole run.
const PellmoraConfig& startup_settings();

}
