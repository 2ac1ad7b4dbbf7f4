/*
 * Checks the user's move against the trainer's candidate moves, then plays it and the trainer's
 * answer on the shared app state. The move is turned into UCI text and looked up in
 * state.trainer_book_moves, so that list must already belong to the position on the board. A
 * refused move leaves the board as it is and returns no task; an accepted one ends in the
 * opening-name lookup.
 */
#include "openings/course_move.h"

#include <algorithm>
#include "board/game_record.h"
#include "board/mode_moves.h"
#include "board/move_text.h"
#include "board/puzzle_moves.h"
#include "board/sounds.h"
#include "chess/uci.h"
#include "model/message.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace openings {
namespace {
    runtime::Task<app::Message> follow_position(app::AppState& state)
    {
        update_opening_name(state);
        return find_opening_name(state);
    }
}

runtime::Task<app::Message> make_course_move(
    app::AppState& state, std::uint8_t from, std::uint8_t to)
{
    chess::Position position = board::current_position(state.board);
    to = board::castling_target(position, from, to);
    std::string uci = board::move_to_uci(position, state.search_tab.promotion_piece, from, to);
    bool in_book = std::any_of(state.trainer_book_moves.begin(), state.trainer_book_moves.end(),
        [&](const BookMove& candidate) { return candidate.uci == uci; });
    if (!in_book) {
        state.status = "Not in Book!";
        state.selected_square.reset();
        state.pending_arrow.reset();
        board::play_board_sound(state, board::sound_two_pieces);
        return runtime::Task<app::Message>::none();
    }
    auto move = chess::parse_uci(position, uci, chess::UciForm::Loose);
    // If the text does not parse or the move is not played, the status, the reply and the sound
    // are skipped.
    auto english = move ? board::play_user_move(state, position, *move, uci) : std::nullopt;
    if (!english)
        return follow_position(state);
    state.status = "Correct Book Move!";
    // The test below needs the candidates after the user's move; the old list belonged to the
    // position before it.
    update_trainer_book_moves(state);
    if (!state.trainer_book_moves.empty())
        make_computer_book_move(state);
    // The user's sound follows the trainer's reply, whose own sound has started already.
    board::play_board_sound(state, board::move_sound(state.history.back(), *english, true));
    return follow_position(state);
}

}
