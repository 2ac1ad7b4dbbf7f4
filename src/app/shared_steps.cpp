/*
 * Small steps that act directly on the application state, for handlers to combine. The sound steps
 * expect the move to be in the history already, because they judge the position after it.
 */
#include "app/shared_steps.h"

#include "board/sounds.h"
#include "chess/movegen.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace app {

Task position_refresh(AppState& state)
{
    openings::update_opening_name(state);
    return openings::find_opening_name(state);
}

void trainer_refresh(AppState& state)
{
    if (state.mode == board::PlayMode::Course)
        openings::update_trainer_book_moves(state);
}

std::size_t move_sound_index(const AppState& state, std::string_view english_san)
{
    // The history must not be empty here. Either the position or the text is enough for a match,
    // and the order decides between several: "Qxf7#" is checkmate although it also contains a
    // capture.
    const chess::Position& position = state.history.back();
    if (chess::is_checkmate(position) || english_san.find('#') != std::string_view::npos)
        return board::sound_checkmate;
    if (position.is_check() || english_san.find('+') != std::string_view::npos)
        return board::sound_check;
    if (english_san.find('x') != std::string_view::npos)
        return board::sound_capture;
    return board::sound_move;
}

void play_move_sound(const AppState& state, std::string_view english_san)
{
    if (state.settings.play_sound && state.audio)
        board::play_sound(*state.audio, move_sound_index(state, english_san));
}

void clear_engine_display(AppState& state)
{
    state.user_arrows.clear();
    state.engine_arrow.reset();
    state.engine_line_arrows = {};
    state.engine_eval_text.clear();
    state.engine_lines.clear();
}

bool offer_engine_command(AppState& state, std::string command)
{
    // Without an engine the sender is not touched and the result is false.
    return state.engine_sender && state.engine_sender->try_send(std::move(command));
}

}
