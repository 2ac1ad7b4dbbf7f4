// The opening trainer's messages: the book's dialog and picker, a picked candidate, the book
// list's filter and the reset of the trainer's board.
#include "app/trainer_handlers.h"

#include <iostream>
#include "app/board_moves.h"
#include "app/settings.h"
#include "app/shared_steps.h"
#include "app/tasks.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "chess/uci.h"
#include "model/state.h"
#include "openings/opening_names.h"
#include "openings/trainer_book.h"

namespace app {
namespace {
    // The chosen book is kept in settings.json. A file that exists but does not parse is left
    // alone: writing the defaults with the path over it would lose every other setting.
    void save_book_path(const std::string& path)
    {
        modify_settings(
            settings_path(), [&](PellmoraConfig& file) { file.trainer_book_path = path; });
    }

    constexpr const char* standard_start_fen
        = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
}

// A candidate picked in the trainer's panel is played as if the user had clicked its two
// squares: the move handler decides the move (a promotion letter of the text is not passed on)
// and its follow-up task is dropped. Texts whose first two squares do not read are ignored.
void play_candidate_move(AppState& state, std::string_view uci)
{
    auto square = [](std::string_view text) -> std::optional<std::uint8_t> {
        if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
            return std::nullopt;
        return std::uint8_t((text[1] - '1') * 8 + (text[0] - 'a'));
    };
    if (uci.size() < 4)
        return;
    auto from = square(uci.substr(0, 2));
    auto to = square(uci.substr(2, 2));
    if (!from || !to)
        return;
    state.selected_square = *from;
    (void)make_user_move(state, *from, *to);
}

platform::FileDialog trainer_book_file_dialog()
{
    return { platform::DialogKind::OpenFile, {}, { { "Opening Book", { "bin", "pgn" } } }, {} };
}

Task on(AppState&, const Message::LoadTrainerBook&)
{
    std::cout << "LOAD BOOK BUTTON CLICKED" << std::endl;
    // The dialog runs on a worker, so the window keeps drawing while it is open.
    return Task::perform([] { return show_dialog(trainer_book_file_dialog()); },
        [](ChosenPath path) -> Message {
            return Message::TrainerBookFileChosen { std::move(path) };
        });
}

Task on(AppState& state, const Message::TrainerBookFileChosen& message)
{
    openings::set_trainer_book_path(state, message.path, save_book_path);
    return Task::none();
}

Task on(AppState& state, const Message::CandidateMovePicked& message)
{
    play_candidate_move(state, message.uci);
    return Task::none();
}

Task on(AppState& state, const Message::TrainerBookSelected& message)
{
    openings::select_trainer_book(state, message.label, save_book_path);
    return Task::none();
}

Task on(AppState& state, const Message::OpeningFilterChanged& message)
{
    openings::filter_opening_list(state, message.text);
    return Task::none();
}

Task on(AppState& state, const Message::ResetTrainerBoard&)
{
    // Through the game record, so every taken-back list empties with the game.
    const chess::Position start = chess::start_position();
    board::reset_game(state, start);
    state.puzzle_board = *chess::parse_fen(standard_start_fen);
    state.user_arrows.clear();
    state.pending_arrow.reset();
    state.hint_arrow.reset();
    state.engine_arrow.reset();
    trainer_refresh(state);

    if (state.human_side == 1 && !state.trainer_book_moves.empty()) {
        const std::string& uci = state.trainer_book_moves.front().uci;
        auto move = chess::parse_uci(start, uci, chess::UciForm::Loose);
        if (move
            && board::play_move(
                state, board::describe_move(start, *move, state.lang, uci, state.current_eval))) {
            trainer_refresh(state);
            openings::make_computer_book_move(state);
        }
    }
    openings::update_opening_name(state);
    return openings::find_opening_name(state);
}

}
