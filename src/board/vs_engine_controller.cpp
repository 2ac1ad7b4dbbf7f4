/*
 * Links the running engine and the game on the board in both directions. Output comes in through
 * apply_engine_output, which copies the analysis into the state, draws arrows for moves that are
 * legal now and hands the best move to play_engine_move when it is the engine's turn. Positions go
 * out through send_current_position after a new game, a side change, a takeback, a redo or an
 * engine move. The sender arrives with EngineReady and is dropped by stop_engine; while there is
 * none, sending returns false.
 */
#include "board/vs_engine_controller.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include "board/engine_control.h"
#include "board/game_record.h"
#include "board/move_text.h"
#include "board/sounds.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "model/message.h"
#include "model/state.h"

namespace board {
namespace {
    using Task = runtime::Task<app::Message>;

    // The two squares a UCI text starts with, when both are square names.
    std::optional<app::SquarePair> uci_squares(std::string_view uci)
    {
        // Only the first four characters count, so the promotion "e7e8q" gives e7 and e8.
        if (uci.size() < 4)
            return std::nullopt;
        auto from = chess::parse_square(uci.substr(0, 2));
        auto to = chess::parse_square(uci.substr(2, 2));
        if (!from || !to)
            return std::nullopt;
        return app::SquarePair { static_cast<std::uint8_t>(*from), static_cast<std::uint8_t>(*to) };
    }

    // Compares the squares alone, so a promotion matches whichever piece it makes.
    bool has_legal_move(const chess::Position& position, app::SquarePair squares)
    {
        for (chess::Move move : chess::legal_moves(position))
            if (move.from() == squares.first && move.to() == squares.second)
                return true;
        return false;
    }

    // The first move of an analysis line "<evaluation> | <moves>".
    std::string_view first_line_move(std::string_view line)
    {
        auto bar = line.find(" | ");
        if (bar == std::string_view::npos)
            return {};
        // In "0.35 | e2e4 e7e5" the bar is at 4, so the moves start at 7 and the result is "e2e4".
        // A single move has no blank after it, and substr then takes the rest.
        std::string_view moves = line.substr(bar + 3);
        auto start = moves.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return {};
        moves.remove_prefix(start);
        return moves.substr(0, moves.find(' '));
    }

    void clear_engine_arrows(app::AppState& state)
    {
        state.engine_arrow.reset();
        state.engine_line_arrows = {};
    }

    bool both_sides(const app::AppState& state)
    {
        return state.side_choice == views::SideOption::BothSides;
    }

    std::uint8_t colour_index(chess::Color color)
    {
        return color == chess::Color::White ? 0 : 1;
    }

    // When best_move cannot be parsed or played, it is kept in engine_best_move and the analysis
    // stays on show. The move is described with current_eval, so the caller must have stored the
    // new evaluation first.
    bool play_engine_move(app::AppState& state, const std::string& best_move)
    {
        const chess::Position before = current_position(state.board);
        auto move = chess::parse_uci(before, best_move, chess::UciForm::LooseQueenByDefault);
        if (!move
            || !play_move(
                state, describe_move(before, *move, state.lang, best_move, state.current_eval))) {
            state.engine_best_move = best_move;
            return false;
        }
        // Both lookups use the position before the move, because the captured piece is gone
        // afterwards. En passant lands on an empty square, so a pawn that changes file, such as e5
        // to d6, counts as a capture too.
        const auto moved = before.piece_at(move->from());
        const bool capture = before.piece_at(move->to()).has_value()
            || (moved && moved->type == chess::PieceType::Pawn
                && chess::file_of(move->from()) != chess::file_of(move->to()));
        const chess::Position after = state.history.back();

        if (state.settings.play_sound && state.audio) {
            // Mate is tested before check because a mated side is also in check. A capture that
            // gives check gets the check sound.
            std::size_t sound = sound_move;
            if (chess::is_checkmate(after))
                sound = sound_checkmate;
            else if (after.is_check())
                sound = sound_check;
            else if (capture)
                sound = sound_capture;
            play_sound(*state.audio, sound);
        }

        send_current_position(state);
        // Arrows, text and lines describe the position before this move, so they go until new
        // output arrives.
        clear_engine_arrows(state);
        state.engine_eval_text.clear();
        state.engine_lines.clear();
        return true;
    }
}

float eval_from_text(std::string_view text)
{
    // Covers both mate forms made by parse_engine_line: "M-3" and "Mate in -3" give -100, "M3"
    // gives 100.
    if (text.find('M') != std::string_view::npos)
        return text.find('-') != std::string_view::npos ? -100.0f : 100.0f;
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc {} || rest != end || !std::isfinite(value))
        return 0.0f;
    return value;
}

bool send_current_position(app::AppState& state)
{
    if (!state.engine_sender)
        return false;
    return state.engine_sender->try_send(
        fix_fen_en_passant(chess::to_fen(current_position(state.board))));
}

bool apply_engine_output(app::AppState& state, const EngineOutput& output)
{
    if (state.mode == PlayMode::Puzzle || state.engine_off)
        return false;

    // The lines are replaced on each call that gets here, while a missing evaluation leaves the
    // last text and current_eval in place.
    state.engine_lines = output.lines;
    if (output.evaluation) {
        state.engine_eval_text = *output.evaluation;
        state.current_eval = eval_from_text(*output.evaluation);
    }

    const chess::Position position = current_position(state.board);
    state.engine_line_arrows = {};
    for (std::size_t k = 0; k < output.lines.size() && k < state.engine_line_arrows.size(); ++k) {
        auto squares = uci_squares(first_line_move(output.lines[k]));
        if (squares && has_legal_move(position, *squares))
            state.engine_line_arrows[k] = squares;
    }

    if (!output.best_move)
        return false;
    const std::string& best = *output.best_move;
    auto squares = uci_squares(best);
    if (!squares)
        return false;
    // Output can belong to a position the board has already left. A move that does not fit the
    // current one is remembered, but gets no arrow and is not played.
    if (!has_legal_move(position, *squares)) {
        state.engine_best_move = best;
        return false;
    }
    state.engine_arrow = squares;
    const bool engine_to_move = colour_index(position.side_to_move()) != state.human_side;
    if (state.mode == PlayMode::Engine && engine_to_move && !both_sides(state))
        return play_engine_move(state, best);
    state.engine_best_move = best;
    return false;
}

void new_vs_engine_game(app::AppState& state)
{
    // Copied out before reset_game, which receives it as the new game's evaluation. eval_history
    // must not be empty, since front() would then be undefined.
    const float first_eval = state.eval_history.front();
    reset_game(state, chess::start_position(), first_eval);
    state.puzzle_board = state.board.start;
    state.user_arrows.clear();
    state.pending_arrow.reset();
    state.hint_arrow.reset();
    clear_engine_arrows(state);
    state.engine_eval_text.clear();
    state.engine_best_move.clear();
    state.engine_lines.clear();
    state.current_eval = 0.0f;
    state.last_move = {};
    if (!both_sides(state))
        send_current_position(state);
}

void set_human_side(app::AppState& state, std::uint8_t colour)
{
    state.human_side = colour;
    if (state.mode != PlayMode::Engine || both_sides(state))
        return;
    chess::Color to_move = state.board.start.side_to_move();
    // With White to start and three moves played, Black is to move; choosing White (0) then sends
    // the position to the engine.
    if (state.board.moves.size() % 2 == 1)
        to_move = ~to_move;
    if (colour_index(to_move) != colour)
        send_current_position(state);
}

bool takeback_move(app::AppState& state)
{
    if (!take_back(state))
        return false;
    state.engine_arrow.reset();
    if (!state.engine_off)
        send_current_position(state);
    return true;
}

bool redo_move(app::AppState& state)
{
    if (!redo(state))
        return false;
    if (!state.engine_off)
        send_current_position(state);
    return true;
}

void stop_engine(app::AppState& state)
{
    if (state.engine_sender)
        state.engine_sender->try_send("STOP");
    // A sender kept past its stream would swallow the next close request's "EXIT" while the
    // next stream has not handed over its own.
    state.engine_sender.reset();
    // With this set, apply_engine_output ignores output that still comes in after the stop, so the
    // fields cleared below stay clear.
    state.engine_off = true;
    state.engine_eval_text.clear();
    state.engine_lines.clear();
    state.engine_best_move.clear();
    clear_engine_arrows(state);
    state.current_eval = 0.0f;
}

Task on_engine_message(app::AppState& state, app::Message message)
{
    if (std::holds_alternative<app::Message::StartEngine>(message.kind)) {
        std::error_code error;
        // The error_code overload of exists gives false on a failed lookup instead of throwing.
        // Starting only stores the position and clears the flag here; the sender comes later with
        // EngineReady.
        if (state.engine_off && !state.engine_path.empty()
            && std::filesystem::exists(state.engine_path, error)) {
            state.engine_fen = fix_fen_en_passant(chess::to_fen(current_position(state.board)));
            state.engine_off = false;
        }
        return Task::none();
    }
    if (auto* ready = std::get_if<app::Message::EngineReady>(&message.kind)) {
        state.engine_sender = std::move(ready->sender);
        return Task::none();
    }
    if (std::holds_alternative<app::Message::StopEngine>(message.kind)) {
        stop_engine(state);
        return Task::none();
    }
    return Task::none();
}

}
