#include "app/settings_tab.h"

#include <string>

namespace app {

SettingsTab settings_tab_from(const PellmoraConfig& settings)
{
    SettingsTab tab;
    tab.engine_path_text = settings.engine_path.value_or("");
    tab.pdf_pages_text = std::to_string(settings.export_pgs);
    tab.puzzle_db_location_text = settings.puzzle_db_location;
    tab.search_limit_text = std::to_string(settings.search_results_limit);
    tab.trainer_book_path_text = settings.trainer_book_path.value_or("");
    tab.lichess_token_text = settings.lichess_api_token;
    tab.pgn_path_text = settings.pgn_database_path;
    tab.window_width = settings.window_width;
    tab.window_height = settings.window_height;
    tab.lang = settings.lang;
    tab.selected_language = settings.lang;
    tab.maximized = settings.maximized;
    tab.play_sound = settings.play_sound;
    tab.auto_load_next = settings.auto_load_next;
    tab.flip_board = settings.flip_board;
    tab.show_coordinates = settings.show_coordinates;
    tab.piece_theme = settings.piece_theme;
    tab.board_theme = settings.board_theme;
    return tab;
}

SettingsRefresh settings_refresh_from(const SettingsTab& tab)
{
    return { tab.engine_path_text, tab.lichess_token_text, tab.play_sound, tab.auto_load_next,
        tab.flip_board, tab.show_coordinates, tab.lang, tab.piece_theme, tab.board_theme };
}

}
