/*
 * Lets the board carry out an action first and updates the opening label from the state it leaves.
 * A move played by the user, the engine or the database also returns the task that looks up the
 * new position, while take-back, redo and a new game update the label alone. Puzzle and course
 * moves branch off to functions that return their own task.
 */
#include "app/board_moves.h"

#include "board/mode_moves.h"
#include "board/puzzle_moves.h"
#include "board/training_replies.h"
#include "board/vs_engine_controller.h"
#include "model/state.h"
#include "openings/course_move.h"
#include "openings/opening_names.h"

namespace app {
namespace {
    using Task = runtime::Task<Message>;

    Task follow_position(AppState& state)
    {
        openings::update_opening_name(state);
        return openings::find_opening_name(state);
    }
}

Task make_user_move(
    AppState& state, std::uint8_t from, std::uint8_t to, const runtime::Clock& clock)
{
    // Puzzle moves leave first, so neither the mark clearing nor the range check below applies to
    // them.
    if (state.mode == board::PlayMode::Puzzle)
        return board::make_puzzle_move(state, from, to, clock);
    board::clear_drawn_marks(state);
    // Squares run from 0 to 63. The check follows the clearing, so a move off the board still
    // removes the marks.
    if (from >= 64 || to >= 64)
        return Task::none();
    if (state.mode == board::PlayMode::Course)
        return openings::make_course_move(state, from, to);
    switch (board::make_mode_move(state, from, to)) {
    case board::ModeMove::Refused:
        break;
    case board::ModeMove::Redo:
        // The label is left alone here, because the move is replayed by the returned task and not
        // by this call.
        return board::redo_task();
    case board::ModeMove::Played:
        return follow_position(state);
    }
    return Task::none();
}

Task apply_engine_output(AppState& state, const board::EngineOutput& output)
{
    if (!board::apply_engine_output(state, output))
        return Task::none();
    return follow_position(state);
}

Task check_and_make_pgn_move(AppState& state)
{
    if (!board::play_database_reply(state))
        return Task::none();
    return follow_position(state);
}

void new_vs_engine_game(AppState& state)
{
    board::new_vs_engine_game(state);
    openings::update_opening_name(state);
}

void takeback_move(AppState& state)
{
    if (board::takeback_move(state))
        openings::update_opening_name(state);
}

void redo_move(AppState& state)
{
    if (board::redo_move(state))
        openings::update_opening_name(state);
}

}
