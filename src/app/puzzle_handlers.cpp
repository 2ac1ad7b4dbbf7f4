// The handlings of the puzzle road: the search results arriving, stepping through the puzzle
// list, hints and favourites. The work is the board's.
#include "app/puzzle_handlers.h"

#include <utility>
#include "board/puzzle_controller.h"
#include "model/state.h"
#include "puzzles/favourites.h"

namespace app {

Task on(AppState& state, const Message::HintRequested&)
{
    board::show_hint(state);
    return Task::none();
}

Task on(AppState& state, const Message::NextPuzzle&)
{
    board::next_puzzle(state);
    board::load_puzzle(state, false);
    return Task::none();
}

Task on(AppState& state, const Message::PreviousPuzzle&)
{
    board::previous_puzzle(state);
    return Task::none();
}

Task on(AppState& state, const Message::RetryPuzzle&)
{
    board::load_puzzle(state, false);
    return Task::none();
}

Task on(AppState& state, const Message::GoToPuzzle&)
{
    board::go_to_puzzle(state);
    return Task::none();
}

Task on(AppState& state, const Message::ToggleFavorite&)
{
    puzzles::toggle_favorite(state.puzzles, state.puzzle_index);
    return Task::none();
}

Task on(AppState& state, Message::SearchResultsLoaded message)
{
    board::load_search_results(state, std::move(message.puzzles));
    return Task::none();
}

}
