#include "app/boot.h"

#include <filesystem>
#include <sys/stat.h>
#include "app/settings.h"
#include "app/settings_tab.h"
#include "base/files.h"
#include "board/audio_output.h"
#include "board/setup_editor.h"
#include "lang/lang.h"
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
        tab.side = settings.last_opening_side
            ? static_cast<std::uint8_t>(*settings.last_opening_side)
            : puzzles::side_none_chosen;
        tab.lang = settings.lang;
        return tab;
    }
}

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
    state.engine_path = current.engine_path.value_or("");
    state.engine_limit = current.engine_limit;
    state.trainer_book_path = current.trainer_book_path;
    state.selected_book = current.trainer_book_path;
    for (std::uint8_t square = 0; square < 64; ++square) {
        state.square_ids[square] = std::to_string(square);
        state.drop_zones[state.square_ids[square]] = square;
    }
    state.setup_editor = board::new_setup_editor();
    return state;
}

AppState boot(bool db_present)
{
    // Every data file is optional: a missing or broken one leaves its field empty.
    auto read = [](const std::filesystem::path& path) -> std::optional<std::string> {
        auto text = base::read_whole_file(path);
        return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
    };
    std::vector<openings::OpeningEntry> opening_list;
    if (auto text = read(platform::app_data_path("openings.json")))
        if (auto list = openings::read_opening_library(*text))
            opening_list = std::move(*list);

    for (const char* folder : { "bin", "puzzles/", "user_data" }) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }

    openings::MasterCache cache;
    if (auto text = read(platform::app_data_path("megadatabase.json")))
        if (auto parsed = openings::master_cache_from_json(*text))
            cache = std::move(*parsed);

    std::vector<openings::BookFile> books = openings::list_book_files("bin");
    std::map<std::string, std::string> names
        = openings::build_opening_names(openings::builtin_opening_lines());

    const PellmoraConfig& startup = startup_settings();
    AppState state = initial_state(startup, load_settings(), db_present);
    state.openings = std::move(opening_list);
    state.master_cache = std::move(cache);
    openings::set_book_list(state, books);
    state.opening_names = std::move(names);
    state.audio = board::AudioOutput::open_default();
    state.piece_images = views::load_piece_images(startup.piece_theme);
    state.search_tab.promotion_icons = views::load_white_piece_icons(startup.piece_theme);

    if (auto text = read(platform::app_data_path("player_ids.txt"))) {
        auto [lichess, chesscom] = openings::read_player_ids(*text);
        state.player_report.lichess_id = std::move(lichess);
        state.player_report.chesscom_id = std::move(chesscom);
    }
    return state;
}

bool puzzle_file_present(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}

}
