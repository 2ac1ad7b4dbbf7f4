// The side panel's tab messages, the settings record's arrival, the settings tab's dialog
// answers, the puzzle-database download flags and links.
#include "app/panel_handlers.h"

#include <utility>
#include "app/settings_tab.h"
#include "app/shared_steps.h"
#include "app/tasks.h"
#include "model/state.h"
#include "platform/clipboard.h"
#include "platform/launcher.h"
#include "puzzles/favourites_search.h"
#include "puzzles/search_tab.h"
#include "views/piece_images.h"

namespace app {
namespace {
    puzzles::SearchSources search_sources()
    {
        puzzles::SearchSources sources;
        sources.store_settings = [](const std::function<void(PellmoraConfig&)>& change) {
            // Only a file that reads is rewritten; a missing or broken one keeps no filters.
            std::filesystem::path path = settings_path();
            SettingsFile file = read_settings_file(path);
            if (file.state != SettingsFile::State::Read)
                return;
            change(file.settings);
            save_settings(path, file.settings);
        };
        sources.results_limit = [] { return load_settings().search_results_limit; };
        sources.puzzle_file = startup_settings().puzzle_db_location;
        sources.search_favourites = [](puzzles::SearchFilter filter) {
            return puzzles::search_favorites(std::move(filter));
        };
        return sources;
    }

    // A search tab's options carry the language their labels are shown in.
    void set_search_language(puzzles::SearchTabState& tab, Language lang)
    {
        tab.lang = lang;
        tab.theme.lang = lang;
        tab.opening.lang = lang;
        tab.variation.lang = lang;
    }
}

Task on(AppState& state, const Message::SearchTab& message)
{
    Task task = puzzles::update_search_tab(state.search_tab, message.message, search_sources());
    // The copy follows the file, so that a later Save of the settings tab keeps the filters.
    if (std::holds_alternative<SearchMessage::Search>(message.message.kind))
        puzzles::store_last_filters(state.search_tab, state.settings);
    return task;
}

Task on(AppState& state, const Message::SettingsTab& message)
{
    return update_settings_tab(state.settings_tab, state.settings, message.message);
}

Task on(AppState& state, Message::PuzzleNumberChanged message)
{
    state.puzzle_number_text = std::move(message.text);
    return Task::none();
}

Task on(AppState& state, Message::SettingsSaved message)
{
    if (!message.settings)
        return Task::none();
    SettingsTab& tab = state.settings_tab;
    // A refresh that started before a newer refresh or Save would undo it.
    if (!take_settings_answer(tab, message.generation))
        return Task::none();
    PellmoraConfig& record = *message.settings;
    // A running engine takes a typed path only on Save, not at every keystroke of the box.
    const bool saved = is_saved_answer(tab, message.generation);
    if (state.engine_off || saved)
        state.engine_path = tab.engine_path_text;
    state.lang = record.lang;
    state.puzzle_tab_lang = record.lang;
    set_search_language(state.search_tab, record.lang);
    std::optional<std::string> pgn_path = record.pgn_database_path;
    state.settings = std::move(record);
    state.piece_images = views::load_piece_images(tab.piece_theme);
    state.search_tab.promotion_icons = views::load_white_piece_icons(tab.piece_theme);
    // Save reads the saved database again, the whole file, also when the library already holds
    // it; the refresh after each keystroke in the settings leaves the library alone.
    if (!pgn_path || !saved)
        return Task::none();
    tab.loaded_pgn_path = pgn_path;
    return load_whole_games_file(*pgn_path);
}

Task on(AppState& state, const Message::EnginePathChosen& message)
{
    if (!message.path)
        return Task::none();
    state.settings_tab.engine_path_text = *message.path;
    state.engine_path = *message.path;
    return Task::none();
}

Task on(AppState& state, const Message::PgnDatabaseChosen& message)
{
    if (!message.path)
        return Task::none();
    state.settings_tab.pgn_path_text = *message.path;
    state.settings_tab.loaded_pgn_path = *message.path;
    return load_games_from_file(*message.path);
}

Task on(AppState& state, const Message::DownloadDatabase&)
{
    state.downloading = true;
    return Task::none();
}

Task on(AppState& state, const Message::DownloadRequested&)
{
    state.downloading = true;
    return Task::none();
}

Task on(AppState& state, const Message::DownloadFinished&)
{
    state.downloading = false;
    state.db_present = true;
    return Task::none();
}

Task on(AppState& state, Message::DownloadProgress message)
{
    // A failed download is over: the page offers the download again, with the reason.
    if (message.failed)
        state.downloading = false;
    state.download_status = std::move(message.text);
    return Task::none();
}

Task on(AppState& state, Message::DownloadStatusChanged message)
{
    state.download_status = std::move(message.text);
    return Task::none();
}

Task on(AppState& state, const Message::BookDownloadFinished&)
{
    state.downloading = false;
    trainer_refresh(state);
    state.status = "Book Download Finished!";
    return Task::none();
}

Task on(AppState&, const Message::OpenUrl& message)
{
    // Only http and https links reach the browser; a refused or failed launch is ignored.
    (void)platform::open_url(message.url);
    return Task::none();
}

}
