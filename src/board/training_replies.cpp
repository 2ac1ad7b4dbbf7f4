/*
 * Turns the SAN text held in trainer_reply into a move on the game board when mode, side and turn
 * allow it, then brings arrows, sound and engine into line with the new position. The checks come
 * first, so a refusal leaves arrows, sound and engine untouched.
 */
#include "board/training_replies.h"

#include <iostream>
#include "board/game_record.h"
#include "board/move_text.h"
#include "board/sounds.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "model/state.h"

namespace board {

bool play_database_reply(app::AppState& state)
{
    std::cout << "CHECK_AND_MAKE_PGN_MOVE CALLED\n";
    if (state.mode != PlayMode::Training || state.side_choice == views::SideOption::BothSides)
        return false;
    chess::Position position = current_position(state.board);
    if (static_cast<std::uint8_t>(position.side_to_move()) == state.human_side)
        return false;
    if (state.trainer_reply.empty())
        return false;
    auto move = chess::parse_san(position, state.trainer_reply);
    if (!move)
        return false;

    // The database's own text goes to the English list; the shown one is made in the language.
    RecordedMove reply
        = describe_move(position, *move, state.lang, chess::to_uci(*move), state.current_eval);
    reply.english_san = state.trainer_reply;
    if (!play_move(state, reply))
        return false;
    state.engine_arrow.reset();
    state.user_arrows.clear();
    // The back of history is read after play_move has succeeded, so it is the position with the
    // reply on the board; the local position still holds the one before it.
    state.engine_fen = fix_fen_en_passant(chess::to_fen(state.history.back()));
    if (state.settings.play_sound && state.audio)
        play_sound(*state.audio, sound_move);
    if (!state.engine_off && state.engine_sender)
        state.engine_sender->try_send(state.engine_fen);
    return true;
}

}
