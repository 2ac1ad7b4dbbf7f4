// The handlings of the position-setup page: opening it on the current position, and the
// editor's messages, whose Apply makes the edited position the game.
#include "app/setup_handlers.h"

#include "board/game_record.h"
#include "board/setup_editor.h"
#include "chess/fen.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace app {
namespace {
    Task wrapped(board::SetupTask task)
    {
        return std::move(task).map([](SetupEditorMessage message) {
            return Message { Message::SetupEditor { std::move(message) } };
        });
    }
}

Task on(AppState& state, const Message::OpenSetupEditor&)
{
    const chess::Position& shown
        = state.history.empty() ? board::current_position(state.board) : state.history.back();
    board::load_setup_board(state.setup_editor, chess::to_fen(shown));
    state.setup_open = true;
    return Task::none();
}

Task on(AppState& state, const Message::SetupEditor& message)
{
    auto [result, task] = board::update_setup_editor(state.setup_editor, message.message);
    if (!result)
        return wrapped(std::move(task));
    if (*result == board::setup_cancelled) {
        state.setup_open = false;
        return wrapped(std::move(task));
    }
    // The strict reader refuses what cannot be played (two kings of a colour, pawns on an end
    // rank, the side not to move in check, rights the pieces cannot have): the page stays open
    // and neither the game nor the engine sees the position.
    auto position = chess::parse_fen(*result);
    if (!position)
        return wrapped(std::move(task));
    board::reset_game(state, *position, 0.0f);
    state.review.clear();
    state.variation_map.clear();
    openings::update_opening_name(state);
    state.setup_open = false;
    return openings::find_opening_name(state);
}

}
