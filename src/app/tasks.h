// The background tasks of the application core: each gets copies of what it needs, never the
// state, and reports back with one message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>
#include "app/task.h"
#include "app/settings.h"
#include "app/settings_tab.h"
#include "model/engine_output.h"
#include "model/message.h"
#include "model/pgn_game.h"
#include "platform/dialogs.h"

namespace app {

// The dialogs the tasks below show.
platform::FileDialog image_file_dialog();
platform::FileDialog save_game_file_dialog();
platform::FileDialog append_pgn_file_dialog();
platform::FileDialog pgn_file_dialog();
platform::FileDialog pgn_database_file_dialog();
platform::FileDialog engine_path_dialog();
// The opening trainer's book dialog (trainer_handlers.cpp).
platform::FileDialog trainer_book_file_dialog();

// Shows the dialog on a worker thread (the window stays live); the path, or none when cancelled.
ChosenPath show_dialog(const platform::FileDialog&);
// The same, with an error when no dialog could be shown at all.
Result<ChosenPath> ask_dialog(const platform::FileDialog&);

Task pick_image_file(runtime::Screenshot);
Task save_game_dialog();
Task pick_append_pgn_file();
Task pick_pgn_file();
Task pick_pgn_database_file();
Task pick_settings_path();

// Game loaders: each delivers GamesLoaded with the games of a text.
Task load_games_from_text(std::string pgn);
// At most 2000 games; a ".dat" file (any letter case) is read as a scrambled file.
Task load_games_from_file(std::string path);
// The whole file; a ".dat" file as above.
Task load_whole_games_file(std::string path);
// The texts the loaders read; empty when the file cannot be read.
std::string read_games_file_capped(const std::filesystem::path&);
std::string read_games_file_whole(const std::filesystem::path&);

// Reads settings.json again (the defaults when missing or broken), applies the tab's values
// to it and delivers SettingsSaved; writes nothing. The record it delivers:
PellmoraConfig refreshed_settings(PellmoraConfig file, const SettingsRefresh&);
Task refresh_settings_task(SettingsRefresh);

// Delivers the message at once, after no other work.
Task ready_message(Message);

// The window's identity, as WindowIdReceived.
Task query_window_id();
// A screenshot of the window, as ScreenshotTaken.
Task take_screenshot();

}
