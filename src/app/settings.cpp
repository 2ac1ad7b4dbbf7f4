/*
 * Moves the settings record between memory and its JSON file, with the outcome of each read
 * deciding whether a later write may happen. Loading, modifying and storing the window state all
 * start from the same classified read, and every write passes through one helper that checks
 * permissions before replacing the file. Overloads without a path use the application-data
 * location. Nothing is cached except the startup record, so the other calls see what is on disk at
 * that moment.
 */
#include "app/settings.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include "base/files.h"
#include "base/utf8.h"
#include "platform/app_data.h"

namespace app {
namespace {
    // Matches the start of the message only, so the read-only refusal below must keep its opening
    // words or save_settings would begin reporting it.
    bool is_creation_failure(const Error& error)
    {
        return error.message.rfind("cannot create", 0) == 0;
    }

    // Writes the record; false when the file could not be created or replaced, with `error`
    // set when the failure came while writing.
    Result<void> write_settings_file(
        const std::filesystem::path& path, const PellmoraConfig& settings)
    {
        // A file the user made read-only stays as it is: renaming over it would replace it,
        // whatever rights the program runs with.
        struct stat info { };
        // A failed stat, as for a file not yet there, skips the refusal so that a first save can
        // create it. The owner bit is tested as well because access succeeds for root even on mode
        // 0400.
        if (::stat(path.c_str(), &info) == 0
            && ((info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0))
            return fail("cannot create the file: it is read-only", path.string());
        return base::write_file_atomically(
            path, settings_to_json(settings), base::FileMode::OwnerOnly);
    }
}

PellmoraConfig default_settings()
{
    PellmoraConfig settings;
    settings.puzzle_db_location
        = base::to_valid_utf8(platform::app_data_path("lichess_db_puzzle.csv").string());
    return settings;
}

SettingsFile read_settings_file(const std::filesystem::path& path)
{
    auto text = base::read_regular_file(path, max_settings_file_size);
    // Must come before the general failure test, since load_settings writes defaults over a
    // Missing path but not over an Unreadable one.
    if (!text && base::is_missing_file(text.error()))
        return { SettingsFile::State::Missing, default_settings(), {} };
    if (!text)
        return { SettingsFile::State::Unreadable, default_settings(), text.error().text() };
    auto settings = settings_from_json(*text);
    if (!settings)
        return { SettingsFile::State::Broken, default_settings(), settings.error().text() };
    return { SettingsFile::State::Read, std::move(*settings), {} };
}

std::filesystem::path settings_path()
{
    return platform::app_data_path("settings.json");
}

PellmoraConfig load_settings()
{
    return load_settings(settings_path());
}

PellmoraConfig load_settings(const std::filesystem::path& path)
{
    auto file = read_settings_file(path);
    if (file.state == SettingsFile::State::Missing)
        save_settings(path, file.settings);
    else if (file.state == SettingsFile::State::Unreadable)
        std::fprintf(stderr, "Error reading config, using the defaults: %s\n", file.error.c_str());
    return std::move(file.settings);
}

void save_settings(const PellmoraConfig& settings)
{
    save_settings(settings_path(), settings);
}

void save_settings(const std::filesystem::path& path, const PellmoraConfig& settings)
{
    auto written = write_settings_file(path, settings);
    if (!written && !is_creation_failure(written.error()))
        std::fprintf(stderr, "Error saving config: %s\n", written.error().text().c_str());
}

bool modify_settings(
    const std::filesystem::path& path, const std::function<void(PellmoraConfig&)>& change)
{
    // A Missing file passes the check below: `change` is then applied to the defaults and the file
    // is created.
    auto file = read_settings_file(path);
    if (file.state == SettingsFile::State::Broken || file.state == SettingsFile::State::Unreadable)
        return false;
    change(file.settings);
    return write_settings_file(path, file.settings).has_value();
}

void save_window_state(float width, float height, bool maximized)
{
    save_window_state(settings_path(), width, height, maximized);
}

void save_window_state(const std::filesystem::path& path, float width, float height, bool maximized)
{
    modify_settings(path, [&](PellmoraConfig& settings) {
        settings.window_width = width;
        settings.window_height = height;
        settings.maximized = maximized;
    });
}

const PellmoraConfig& startup_settings()
{
    // Initialised once, even with concurrent first callers; later saves do not show here, and the
    // first call may itself create the file.
    static const PellmoraConfig settings = load_settings();
    return settings;
}

}
