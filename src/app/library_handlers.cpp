// The game library's handlings: opening a PGN file, pasted text, the saved database at start,
// and loading a chosen game onto the board.
#include "app/library_handlers.h"

#include <utility>
#include "app/master_moves.h"
#include "app/tasks.h"
#include "games/game_library.h"
#include "model/master_rows.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace app {

Task on(AppState&, const Message::OpenPgnFile&)
{
    return pick_pgn_file();
}

Task on(AppState& state, const Message::PgnFileChosen& message)
{
    // An empty result, for whatever reason, leaves the present library as it was.
    if (auto games = games::load_pgn_file(state, message.path))
        games::set_game_library(state, std::move(*games));
    return Task::none();
}

Task on(AppState& state, Message::LibraryPgnTextChanged message)
{
    state.library_pgn_text = std::move(message.text);
    return Task::none();
}

Task on(AppState& state, const Message::PasteAndAnalyze&)
{
    return load_games_from_text(state.library_pgn_text);
}

Task on(AppState& state, const Message::LibraryGameSelected& message)
{
    // This test has to come first: such row numbers lie outside the library lists and name a top
    // game of the explorer's answer. Mode and tab stay as they are on this path.
    if (message.row >= openings::master_game_offset)
        return select_master_game(state, message.row);
    // The labels come from the whole library when the row lies past the shown list.
    const games::PgnGame* game = nullptr;
    // With 3 games shown out of 10, row 2 is the third shown game, while row 5 is
    // library_games[5].
    if (message.row < state.library_filtered.size())
        game = &state.library_filtered[message.row];
    else if (message.row < state.library_games.size())
        game = &state.library_games[message.row];
    if (game) {
        state.white_label = game->white;
        state.black_label = game->black;
        state.result_label = game->result;
    }
    // The row is handed on as it came, and the task is held until mode and tab are set, so that
    // its work is not lost.
    Task task = games::load_library_game(state, message.row);
    state.mode = board::PlayMode::Classroom;
    state.panel_tab = views::PanelTab::Notation;
    return task;
}

Task on(AppState& state, const Message::Started&)
{
    Task label = openings::find_opening_name(state);
    if (!state.settings.pgn_database_path)
        return label;
    // Both tasks go out together, so the opening label does not depend on a database being set or
    // readable.
    return Task::batch(
        { std::move(label), load_games_from_file(*state.settings.pgn_database_path) });
}

Task on(AppState& state, Message::GamesLoaded message)
{
    // The games are moved in before the opening name is updated, so that the update works on the
    // new library.
    games::set_game_library(state, std::move(message.games));
    openings::update_opening_name(state);
    return Task::none();
}

Task on(AppState& state, Message::LibrarySearchChanged message)
{
    state.library_search = std::move(message.text);
    return Task::none();
}

}
