// The handlings of the puzzle road: square clicks that select and move, the search results
// arriving, and stepping through the puzzle list. The work is the board's.
#include "app/handlers.h"

#include <utility>
#include "app/board_moves.h"
#include "board/puzzle_controller.h"
#include "board/puzzle_moves.h"
#include "model/state.h"
#include "puzzles/favourites.h"

namespace app {

Task on_square_clicked(AppState& state, Message::SquareClicked message)
{
    std::uint8_t square = message.square;
    // 1. A second square plays the move; the same square keeps the selection.
    if (state.selected_square) {
        if (*state.selected_square != square) {
            std::uint8_t from = *state.selected_square;
            state.selected_square.reset();
            return make_user_move(state, from, square);
        }
        state.user_arrows.clear();
        state.pending_arrow.reset();
        state.hint_arrow.reset();
        return Task::none();
    }

    // 2. A first square selects a piece of the side to move.
    state.user_arrows.clear();
    bool puzzle = state.mode == board::PlayMode::Puzzle;
    if (puzzle && state.puzzle_solved != puzzle_unsolved)
        return Task::none();
    if (square >= 64 || (!puzzle && state.history.empty()))
        return Task::none();
    const chess::Position& position = puzzle ? state.puzzle_board : state.history.back();
    auto piece = position.piece_at(square);
    if (!piece || piece->color != position.side_to_move())
        return Task::none();
    bool may_select = state.mode == board::PlayMode::Classroom
        || state.mode == board::PlayMode::Course
        || state.side_choice == views::SideOption::BothSides
        || static_cast<std::uint8_t>(position.side_to_move()) == state.human_side;
    if (may_select) {
        state.selected_square = square;
        state.hint_square.reset();
    } else {
        state.selected_square.reset();
    }
    return Task::none();
}

Task on_hint_requested(AppState& state, Message::HintRequested)
{
    board::show_hint(state);
    return Task::none();
}

Task on_next_puzzle(AppState& state, Message::NextPuzzle)
{
    board::next_puzzle(state);
    board::load_puzzle(state, false);
    return Task::none();
}

Task on_previous_puzzle(AppState& state, Message::PreviousPuzzle)
{
    board::previous_puzzle(state);
    return Task::none();
}

Task on_retry_puzzle(AppState& state, Message::RetryPuzzle)
{
    board::load_puzzle(state, false);
    return Task::none();
}

Task on_go_to_puzzle(AppState& state, Message::GoToPuzzle)
{
    board::go_to_puzzle(state);
    return Task::none();
}

Task on_toggle_favorite(AppState& state, Message::ToggleFavorite)
{
    puzzles::toggle_favorite(state.puzzles, state.puzzle_index);
    return Task::none();
}

Task on_search_results_loaded(AppState& state, Message::SearchResultsLoaded message)
{
    board::load_search_results(state, std::move(message.puzzles));
    return Task::none();
}

}
