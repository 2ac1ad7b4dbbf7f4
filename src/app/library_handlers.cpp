// The game library's handlings: opening a PGN file, pasted text, the saved database at start,
// and loading a chosen game onto the board.
#include "app/handlers.h"

#include <utility>
#include "app/tasks.h"
#include "games/game_library.h"
#include "model/master_rows.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace app {

Task on_open_pgn_file(AppState&, Message::OpenPgnFile)
{
    return pick_pgn_file();
}

Task on_pgn_file_chosen(AppState& state, Message::PgnFileChosen message)
{
    if (auto games = games::load_pgn_file(state, message.path))
        games::set_game_library(state, std::move(*games));
    return Task::none();
}

Task on_library_pgn_text_changed(AppState& state, Message::LibraryPgnTextChanged message)
{
    state.library_pgn_text = std::move(message.text);
    return Task::none();
}

Task on_paste_and_analyze(AppState& state, Message::PasteAndAnalyze)
{
    return load_games_from_text(state.library_pgn_text);
}

Task on_library_game_selected(AppState& state, Message::LibraryGameSelected message)
{
    if (message.row >= openings::master_game_offset) {
        // FIXME: built with the master game download
        return Task::none();
    }
    if (message.row >= state.library_filtered.size())
        return Task::none();
    const games::PgnGame& game = state.library_filtered[message.row];
    state.white_label = game.white;
    state.black_label = game.black;
    state.result_label = game.result;
    Task task = games::load_library_game(state, message.row);
    state.mode = board::PlayMode::Classroom;
    state.panel_tab = views::PanelTab::Notation;
    return task;
}

Task on_started(AppState& state, Message::Started)
{
    Task label = openings::find_opening_name(state);
    if (!state.settings.pgn_database_path)
        return label;
    return Task::batch(
        { std::move(label), load_games_from_file(*state.settings.pgn_database_path) });
}

Task on_games_loaded(AppState& state, Message::GamesLoaded message)
{
    games::set_game_library(state, std::move(message.games));
    openings::update_opening_name(state);
    return Task::none();
}

Task on_library_search_changed(AppState& state, Message::LibrarySearchChanged message)
{
    state.library_search = std::move(message.text);
    return Task::none();
}

}
