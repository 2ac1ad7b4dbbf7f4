// The settings record and its file, settings.json in the application-data folder: reading it
// (with the defaults when it is missing or broken) and writing it back whole. The JSON form
// is read by settings_reader, written by settings_writer, and the token is sealed by
// settings_token.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include "app/settings_reader.h"
#include "app/settings_token.h"
#include "app/settings_writer.h"
#include "base/result.h"
#include "model/settings.h"

namespace app {

// The defaults; `puzzle_db_location` points into the application-data folder, which this
// creates when it is missing.
PellmoraConfig default_settings();

// A settings file larger than this is not read.
inline constexpr std::uint64_t max_settings_file_size = 1 << 20;

// What reading the file found; `settings` holds the defaults unless the file was read. Only a
// path where no file exists is Missing; a file that is there but cannot be read (no access,
// an I/O error, not a regular file, too large) is Unreadable, and one that reads but does not
// parse is Broken.
struct SettingsFile {
    enum class State { Read, Missing, Unreadable, Broken };
    State state = State::Missing;
    PellmoraConfig settings;
    std::string error; // why an unreadable or broken file did not read
};
SettingsFile read_settings_file(const std::filesystem::path& path);

std::filesystem::path settings_path();

// Never fails: a missing file gives the defaults, which are written to it; a file that cannot
// be read or parsed gives the defaults and is left as it is (one that cannot be read with a
// line on standard error).
PellmoraConfig load_settings();
PellmoraConfig load_settings(const std::filesystem::path& path);

// Replaces the file whole (a temporary file renamed over it, owner-only). A file that cannot
// be written is passed over silently; a failure while writing is reported on standard error.
void save_settings(const PellmoraConfig&);
void save_settings(const std::filesystem::path& path, const PellmoraConfig&);

// Reads the file again, lets `change` set its own fields and writes the record back. A file
// that exists but cannot be read or parsed is left alone rather than replaced by the defaults,
// so a hand-edited file with a typo, or one the program may not read, keeps its settings;
// returns whether the file was written.
bool modify_settings(
    const std::filesystem::path& path, const std::function<void(PellmoraConfig&)>& change);

// Stores the window's size and maximized flag, silently on failure.
void save_window_state(float width, float height, bool maximized);
void save_window_state(
    const std::filesystem::path& path, float width, float height, bool maximized);

// The record as read at start; loaded on first use and unchanged for the whole run.
const PellmoraConfig& startup_settings();

}
