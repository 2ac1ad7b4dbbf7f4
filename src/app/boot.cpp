/*
 * Builds the application state in two stages, so that the window can open before the large files
 * are read. The first stage reads the settings, creates the working folders and loads the book
 * list, sounds and pictures. The second reads the openings, cached answers and player ids inside a
 * task, which delivers them as one message. The handler of that message merges them into a state
 * the user may already have changed, so explorer answers and ids that are there by then take
 * precedence.
 */
#include "app/boot.h"

#include <cstdio>
#include <filesystem>
#include <tuple>
#include <sys/stat.h>
#include "app/settings.h"
#include "app/settings_tab.h"
#include "base/files.h"
#include "board/audio_output.h"
#include "board/setup_editor.h"
#include "lang/lang.h"
#include "openings/master_crawl.h"
#include "openings/scrambled.h"
#include "openings/start_data.h"
#include "openings/trainer_book.h"
#include "platform/app_data.h"
#include "views/piece_images.h"

namespace app {
namespace {
    puzzles::SearchTabState search_tab_from(const PellmoraConfig& settings)
    {
        puzzles::SearchTabState tab;
        tab.min_rating = settings.last_min_rating;
        tab.max_rating = settings.last_max_rating;
        tab.min_popularity = settings.last_min_popularity;
        tab.theme = { settings.lang, settings.last_theme };
        tab.opening = { settings.lang, settings.last_opening };
        tab.variation = { settings.last_variation, settings.lang };
        // The saved side is optional; without one the tab gets the marker side_none_chosen, so a
        // missing choice stays distinct from a real side.
        tab.side = settings.last_opening_side
            ? static_cast<std::uint8_t>(*settings.last_opening_side)
            : puzzles::side_none_chosen;
        tab.lang = settings.lang;
        return tab;
    }
}

// The two settings arguments are not interchangeable: `startup` fills the language and the tabs,
// while `current` supplies the settings copy, the engine path and limit, and the trainer book.
AppState initial_state(
    const PellmoraConfig& startup, const PellmoraConfig& current, bool db_present)
{
    AppState state;
    state.db_present = db_present;
    state.lang = startup.lang;
    state.puzzle_tab_lang = startup.lang;
    state.settings = current;
    state.settings_tab = settings_tab_from(startup);
    state.search_tab = search_tab_from(startup);
    state.status = translate(state.lang, "use_search");
    // A missing engine path becomes empty text, so the field is a plain string with no separate
    // unset state.
    state.engine_path = current.engine_path.value_or("");
    state.engine_limit = current.engine_limit;
    state.trainer_book_path = current.trainer_book_path;
    state.selected_book = current.trainer_book_path;
    // Fills both directions of the square naming: square 28 gets the id "28", and drop_zones maps
    // "28" back to 28, so a drop zone's id leads to its square.
    for (std::uint8_t square = 0; square < 64; ++square) {
        state.square_ids[square] = std::to_string(square);
        state.drop_zones[state.square_ids[square]] = square;
    }
    state.setup_editor = board::new_setup_editor();
    return state;
}

AppState boot(bool db_present)
{
    // Only what the first frame shows is read here; the data files follow from a worker
    // (read_start_files), so a large explorer cache never holds the window back.
    for (const char* folder : { "bin", "puzzles/", "user_data" }) {
        // With an error code the call reports failure without throwing, so a folder that cannot be
        // made does not stop the start.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    const PellmoraConfig& startup = startup_settings();
    AppState state = initial_state(startup, load_settings(), db_present);
    openings::set_book_list(state, openings::list_book_files("bin"));
    // The token is fetched through a callback that calls load_settings each time it runs, so no
    // copy of the token is fixed at start.
    state.master_explorer
        = std::make_shared<openings::MasterExplorer>(platform::app_data_path("megadatabase.json"),
            openings::ExplorerEndpoints {}, [] { return load_settings().lichess_api_token; });
    state.audio = board::AudioOutput::open_default();
    state.piece_images = views::load_piece_images(startup.piece_theme);
    state.search_tab.promotion_icons = views::load_white_piece_icons(startup.piece_theme);
    return state;
}

Message::StartFilesRead read_start_files(const std::shared_ptr<openings::MasterCacheWriter>& cache)
{
    // Every data file is optional: a missing or broken one leaves its field empty. Each is
    // read only when it is a regular file within a limit fitting its kind.
    auto read
        = [](const std::filesystem::path& path, std::uint64_t limit) -> std::optional<std::string> {
        // A missing file is silent, since it is an ordinary case; other failures, such as a file
        // over its limit, are printed. The caller gets nullopt in both cases.
        auto text = base::read_regular_file(path, limit);
        if (!text && !base::is_missing_file(text.error()))
            std::fprintf(stderr, "Error reading %s\n", text.error().text().c_str());
        return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
    };
    Message::StartFilesRead files;
    // There are two ways to end up empty: the file cannot be read, or its text does not parse as
    // an opening library.
    if (auto text = read(platform::app_data_path("openings.json"), max_openings_file_size))
        if (auto list = openings::read_opening_library(*text))
            files.openings = std::move(*list);
    // The writer reads megadatabase.json once, on its own thread; its copy is the file's.
    if (cache)
        files.master_cache = cache->answers();
    // These names come from the built-in table, so they are there even when no data file is.
    files.opening_names = openings::build_opening_names(openings::builtin_opening_lines());
    if (auto text = read(platform::app_data_path("player_ids.txt"), max_player_ids_file_size))
        std::tie(files.lichess_id, files.chesscom_id) = openings::read_player_ids(*text);
    return files;
}

Task load_start_files(std::shared_ptr<openings::MasterCacheWriter> cache)
{
    // The task holds its own share of the writer, which keeps it alive until the read has
    // finished, whatever the caller does with its pointer.
    return Task::perform([cache = std::move(cache)] { return read_start_files(cache); },
        [](Message::StartFilesRead files) { return Message(std::move(files)); });
}

Task on(AppState& state, Message::StartFilesRead files)
{
    // Openings and opening names are replaced whole, unlike the cache and the ids, which are
    // merged.
    state.openings = std::move(files.openings);
    // An answer fetched while the file was read is newer than the file's.
    for (auto& [key, answer] : files.master_cache)
        state.master_cache.try_emplace(key, std::move(answer));
    state.opening_names = std::move(files.opening_names);
    // Ids typed in before the file arrived are the user's latest.
    if (state.player_report.lichess_id.empty())
        state.player_report.lichess_id = std::move(files.lichess_id);
    if (state.player_report.chesscom_id.empty())
        state.player_report.chesscom_id = std::move(files.chesscom_id);
    return Task::none();
}

bool puzzle_file_present(const std::string& path)
{
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}

}
