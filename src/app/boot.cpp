#include "app/boot.h"

#include <filesystem>
#include <sys/stat.h>
#include "app/lang.h"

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
    return state;
}

AppState boot(bool db_present)
{
    // FIXME: the data files (openings.json, megadatabase.json, player_ids.txt, the book list,
    // the opening-name table), the folders, the audio output and the piece images come with
    // the start-up of the board column.
    return initial_state(startup_settings(), load_settings(), db_present);
}

bool puzzle_file_present(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}

}
