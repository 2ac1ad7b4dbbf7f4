// The handlings of the board: square clicks that select and move, drops, the play-mode buttons,
// taking back and replaying moves, moves picked from the move lists, the user's arrows, the side
// picker and the display switches.
#include "app/board_handlers.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>
#include "app/board_moves.h"
#include "app/shared_steps.h"
#include "board/game_record.h"
#include "board/mode_moves.h"
#include "board/move_text.h"
#include "board/puzzle_moves.h"
#include "board/sounds.h"
#include "board/vs_engine_controller.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "model/state.h"
#include "openings/master_stats.h"
#include "openings/opening_names.h"

namespace app {
namespace {
    using board::PlayMode;

    // Returns a copy, so the text outlives later changes to the list, and gives an empty string
    // once no move is left, as after a jump back to the start. Callers read it after the board has
    // changed, so that it names the move now last.
    std::string last_english_san(const AppState& state)
    {
        return state.english_san_moves.empty() ? std::string() : state.english_san_moves.back();
    }

    // An empty path is ruled out before the disk is asked. The error_code overload keeps a path
    // that cannot be examined from throwing; it counts as no engine.
    bool engine_file_exists(const AppState& state)
    {
        std::error_code error;
        return !state.engine_path.empty() && std::filesystem::exists(state.engine_path, error);
    }

    // The heaviest candidate is played for the computer when the user enters Course mode on
    // the computer's turn.
    void play_first_book_move(AppState& state)
    {
        chess::Position position = board::current_position(state.board);
        // The computer moves only when one side was chosen, that side is not to move and the book
        // has a candidate. The cast works because human_side uses the same numbers as the side to
        // move.
        if (state.side_choice == views::SideOption::BothSides
            || static_cast<std::uint8_t>(position.side_to_move()) == state.human_side
            || state.trainer_book_moves.empty())
            return;
        // Nothing is sorted here: front() is the heaviest move only as long as the list is kept in
        // falling order of weight.
        const std::string& uci = state.trainer_book_moves.front().uci;
        auto move = chess::parse_uci(position, uci, chess::UciForm::Loose);
        // The test of move has to come first, since describe_move dereferences it. An unreadable
        // or refused move leaves without the refresh below.
        if (!move
            || !board::play_move(
                state, board::describe_move(position, *move, state.lang, uci, state.current_eval)))
            return;
        trainer_refresh(state);
    }

    // Asks the toolkit which squares lie under the point in the board as last laid out; the
    // answer names the square the piece came from.
    Task square_zones_under(const AppState& state, toolkit::Point point, std::uint8_t from)
    {
        // The ids are copied into the query, so it does not depend on the state once this function
        // has returned.
        runtime::window_action::FindZones query { point.x, point.y,
            std::vector<std::string>(state.square_ids.begin(), state.square_ids.end()) };
        // The reply comes after the handler has ended, so the lambda captures the origin square by
        // value and keeps no reference to the state.
        return Task::window(std::move(query), [from](const runtime::WindowReply& reply) {
            Message::DropZonesFound found { {}, from };
            // A reply of another kind leaves the zones empty, which the DropZonesFound handler
            // takes as a drop outside the board.
            if (auto* zones = std::get_if<runtime::Zones>(&reply))
                for (const runtime::Zone& zone : *zones)
                    found.zones.push_back({ zone.id, { zone.x, zone.y, zone.width, zone.height } });
            return Message { std::move(found) };
        });
    }
}

// Clicks work in pairs through selected_square. With 12 selected, a click on 28 asks for the move
// 12 to 28, while a second click on 12 only clears the arrows. Legality is left to make_user_move,
// and a click on another piece of one's own also goes there instead of changing the selection.
Task on(AppState& state, const Message::SquareClicked& message)
{
    std::uint8_t square = message.square;
    // 1. A second square plays the move; the same square keeps the selection.
    if (state.selected_square) {
        if (*state.selected_square != square) {
            // The origin is copied out before the reset, which destroys the value. The selection
            // is thus gone whether or not the move is accepted.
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
    // The range is checked before piece_at is called. An empty history matters only outside Puzzle
    // mode, because a puzzle reads its own board and never calls back() on the history.
    if (square >= 64 || (!puzzle && state.history.empty()))
        return Task::none();
    const chess::Position& position = puzzle ? state.puzzle_board : state.history.back();
    auto piece = position.piece_at(square);
    if (!piece || piece->color != position.side_to_move())
        return Task::none();
    // Classroom and Course let the user move either colour. In the other modes, Puzzle included,
    // the side to move must be the user's unless both sides were chosen.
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

// A drop carries only a point, so it takes two messages: this one asks for the squares under the
// point, and DropZonesFound then makes the move.
Task on(AppState& state, const Message::PieceDropped& message)
{
    if (state.puzzle_solved != puzzle_unsolved && state.mode == PlayMode::Puzzle)
        return Task::none();
    return square_zones_under(state, message.point, message.from);
}

Task on(AppState& state, const Message::DropZonesFound& message)
{
    if (message.zones.empty())
        return Task::none();
    // If several zones lie under the point, the first one decides. An id that is not in drop_zones
    // changes nothing.
    auto zone = state.drop_zones.find(message.zones.front().id);
    if (zone == state.drop_zones.end())
        return Task::none();
    // Cleared before the own-square test below, so a piece put back where it was also loses its
    // selection.
    state.selected_square.reset();
    // A piece let go on its own square was not moved.
    if (zone->second == message.from)
        return Task::none();
    return make_user_move(state, message.from, zone->second);
}

Task on(AppState& state, const Message::ModeSelected& message)
{
    // Saved before the mode is overwritten, because leaving a puzzle needs extra steps further
    // down.
    const PlayMode old_mode = state.mode;
    const PlayMode mode = message.mode;
    state.mode = mode;
    state.user_arrows.clear();
    state.pending_arrow.reset();
    state.hint_arrow.reset();
    state.engine_arrow.reset();
    state.engine_best_move.clear();
    state.last_move = {};
    // Entering Puzzle mode returns early, so the steps below that stop the engine and clear the
    // master arrows are not run for it.
    if (mode == PlayMode::Puzzle) {
        state.panel_tab = views::PanelTab::Search;
        return position_refresh(state);
    }
    state.panel_tab
        = mode == PlayMode::Training ? views::PanelTab::MasterMoves : views::PanelTab::Notation;

    if (old_mode == PlayMode::Puzzle) {
        state.engine_lines.clear();
        state.engine_eval_text.clear();
        state.engine_best_move.clear();
        // Zeroed before it is passed on, so the game that starts from the puzzle's position has
        // 0.0 as its first evaluation.
        state.current_eval = 0.0f;
        // A new game holds one evaluation per position, like its history.
        board::reset_game(state, state.puzzle_board, state.current_eval);
    }
    openings::update_opening_name(state);

    // Entering Engine mode with the engine running keeps it: a stop sent to the stream that
    // goes on would end it.
    const bool engine_stays = mode == PlayMode::Engine && engine_file_exists(state);
    // Going from Course to Engine with the engine on and its file present sends no STOP. Going
    // from Engine to Classroom sends one and sets the flag, so the next change of mode does not
    // send it again.
    if (!state.engine_off && !engine_stays) {
        offer_engine_command(state, "STOP");
        state.engine_off = true;
    }
    state.user_arrows.clear();
    state.master_arrows.clear();
    state.engine_arrow.reset();
    state.engine_eval_text.clear();
    state.status.clear();
    state.selected_square.reset();
    state.pending_arrow.reset();

    switch (mode) {
    case PlayMode::Engine:
        if (engine_stays) {
            // The running engine's position is recorded here, since this branch returns without
            // position_refresh.
            state.engine_fen
                = board::fix_fen_en_passant(chess::to_fen(board::current_position(state.board)));
            state.engine_off = false;
            return openings::find_opening_name(state);
        }
        return position_refresh(state);
    case PlayMode::Training:
        // The clearing above also took the arrows the game library's statistics drew; with the
        // explorer off nothing else brings them back, and every move would be refused.
        if (!state.master_moves_enabled)
            openings::master_move_stats(state);
        return openings::find_opening_name(state);
    case PlayMode::Course:
        // The order matters: play_first_book_move reads the list filled here, and the refresh
        // after it must see the board with the computer's reply on it.
        openings::update_trainer_book_moves(state);
        play_first_book_move(state);
        return position_refresh(state);
    // Classroom comes here; Puzzle has already returned above.
    default:
        return position_refresh(state);
    }
}

Task on(AppState& state, const Message::PanelTabSelected& message)
{
    state.panel_tab = message.tab;
    return Task::none();
}

Task on(AppState& state, const Message::TakebackMove&)
{
    takeback_move(state);
    trainer_refresh(state);
    openings::update_opening_name(state);
    clear_engine_display(state);
    // Taking back uses the plain move sound, because the last SAN now belongs to an earlier move
    // and would give that move's sound.
    if (state.settings.play_sound && state.audio)
        board::play_sound(*state.audio, board::sound_move);
    return openings::find_opening_name(state);
}

Task on(AppState& state, const Message::RedoMove&)
{
    redo_move(state);
    trainer_refresh(state);
    openings::update_opening_name(state);
    clear_engine_display(state);
    play_move_sound(state, last_english_san(state));
    return openings::find_opening_name(state);
}

Task on(AppState& state, const Message::NewGame&)
{
    state.white_label = "White Player";
    state.black_label = "Black Player";
    new_vs_engine_game(state);
    trainer_refresh(state);
    openings::update_opening_name(state);
    state.user_arrows.clear();
    return openings::find_opening_name(state);
}

Task on(AppState& state, const Message::HumanSideSet& message)
{
    board::set_human_side(state, message.colour);
    return Task::none();
}

// The index is the number of moves to keep: in a game of ten moves, 10 is the present position and
// 4 goes back to the one after the fourth move.
Task on(AppState& state, const Message::JumpToMove& message)
{
    // One sound for a jump, that of the move now last; none for a jump to where the game stands.
    if (message.index == state.san_moves.size())
        return openings::find_opening_name(state);
    openings::jump_to_move(state, message.index);
    play_move_sound(state, last_english_san(state));
    return openings::find_opening_name(state);
}

Task on(AppState& state, const Message::PlayMove& message)
{
    if (state.mode == PlayMode::Puzzle)
        return Task::none();
    chess::Position position = board::current_position(state.board);
    auto move = chess::parse_san(position, message.san);
    if (!move)
        return Task::none();

    // With moves waiting to be redone, a pick that leads to the next redo position simply redoes,
    // which keeps the rest of the line. Another pick branches off: after two of six moves are
    // taken back, the undone two are stored as a variation under key 4. This must happen before
    // play_move changes the move count.
    if (!state.redo_history.empty()) {
        // The move is tried on a copy, since describe_move below needs the position before it.
        chess::Position after = position;
        chess::make_move(after, *move);
        if (after == state.redo_history.back())
            return board::redo_task();
        board::back_up_main_line(state, board::Backup::KeepExisting);
        state.variation_map[state.san_moves.size()] = board::variation_text(
            state.redo_san_moves, state.san_moves.size(), board::VariationSpacing::BlankAfterEach);
    }

    // The promotion letter belongs to the move, so that its SAN names the piece and its mark.
    board::RecordedMove played = board::describe_move(
        position, *move, state.lang, chess::to_uci(*move), state.current_eval);
    played.english_san = message.san;
    if (!board::play_move(state, played))
        return Task::none();
    state.selected_square.reset();
    trainer_refresh(state);
    play_move_sound(state, message.san);
    return position_refresh(state);
}

Task on(AppState& state, const Message::ArrowDragStarted& message)
{
    // Both ends start on the same square, so the pair is complete even if the pointer never enters
    // another one.
    state.pending_arrow = SquarePair(message.square, message.square);
    return Task::none();
}

Task on(AppState& state, const Message::ArrowDragMoved& message)
{
    if (state.pending_arrow)
        state.pending_arrow->second = message.square;
    return Task::none();
}

Task on(AppState& state, const Message::ArrowDragEnded& message)
{
    if (!state.pending_arrow)
        return Task::none();
    // The end comes from the release, not from the last drag message. Drawing an arrow toggles it:
    // 12 to 28 drawn twice leaves none, while 28 to 12 is a different arrow.
    SquarePair arrow(state.pending_arrow->first, message.square);
    auto same = std::find(state.user_arrows.begin(), state.user_arrows.end(), arrow);
    if (same != state.user_arrows.end())
        state.user_arrows.erase(same);
    else
        state.user_arrows.push_back(arrow);
    state.pending_arrow.reset();
    return Task::none();
}

Task on(AppState& state, const Message::ClearArrows&)
{
    state.user_arrows.clear();
    state.pending_arrow.reset();
    state.hint_arrow.reset();
    return Task::none();
}

Task on(AppState& state, const Message::SideSelected& message)
{
    state.side_choice = message.side;
    // BothSides leaves human_side at its former value, so code that compares against it has to
    // test for BothSides first.
    if (message.side != views::SideOption::BothSides)
        state.human_side = static_cast<std::uint8_t>(message.side);
    if (state.mode == PlayMode::Engine) {
        // A running engine is sent the current position again, so that it works on the board as it
        // stands when the side changes.
        if (!state.engine_off && state.engine_sender)
            offer_engine_command(state,
                board::fix_fen_en_passant(chess::to_fen(board::current_position(state.board))));
        openings::make_computer_book_move(state);
    } else if (state.mode == PlayMode::Course) {
        openings::make_computer_book_move(state);
    } else if (state.mode == PlayMode::Training) {
        return openings::find_opening_name(state);
    }
    if (message.side == views::SideOption::BothSides) {
        state.engine_arrow.reset();
        state.engine_best_move.clear();
    }
    return Task::none();
}

// Mode, side and turn are all checked on arrival, so a reply that falls due after the user has
// changed any of them does nothing.
Task on(AppState& state, const Message::OpponentReplyDue&)
{
    if (state.mode != PlayMode::Training || state.side_choice == views::SideOption::BothSides)
        return Task::none();
    chess::Position position = board::current_position(state.board);
    if (static_cast<std::uint8_t>(position.side_to_move()) == state.human_side)
        return Task::none();
    return check_and_make_pgn_move(state);
}

Task on(AppState& state, const Message::EvalBarToggled& message)
{
    // The switches store the value from the message, so a repeated message does no harm, unlike
    // the two panel toggles below, which flip what is there.
    state.view_flags.eval_bar = message.on;
    return Task::none();
}

Task on(AppState& state, const Message::EngineHintsToggled& message)
{
    state.view_flags.engine_hints = message.on;
    return Task::none();
}

Task on(AppState& state, const Message::TrainingArrowsToggled& message)
{
    state.view_flags.training_arrows = message.on;
    std::cout << "PGN ARROWS = " << (message.on ? "true" : "false") << '\n';
    return Task::none();
}

Task on(AppState& state, const Message::CourseArrowsToggled& message)
{
    state.view_flags.course_arrows = message.on;
    return Task::none();
}

Task on(AppState& state, const Message::ToggleRightPanel&)
{
    state.right_panel_visible = !state.right_panel_visible;
    return Task::none();
}

Task on(AppState& state, const Message::ToggleReviewDetails&)
{
    state.review_details_open = !state.review_details_open;
    return Task::none();
}

}
