/*
 * Judges the user's moves on the puzzle board against the solution and plays the opponent's
 * replies. make_puzzle_move clears the drawn marks and hands on to play_puzzle_move, which leads
 * to wrong_move, to puzzle_done or to the opponent's reply. They share the app state:
 * solution_index names the token expected next, and puzzle_solved must be puzzle_unsolved for a
 * move to count. The board and solution_index advance together, so a wrong move leaves both as
 * they were and the user can try again.
 */
#include "board/puzzle_moves.h"

#include "board/game_record.h"
#include "board/move_text.h"
#include "board/puzzle_controller.h"
#include "board/puzzle_solution.h"
#include "board/sounds.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "lang/lang.h"
#include "model/state.h"

namespace board {
namespace {
    using Task = runtime::Task<app::Message>;

    bool sounds_play(const app::AppState& state)
    {
        return state.settings.play_sound && state.audio;
    }

    void set_status(app::AppState& state, std::string_view id)
    {
        state.status = app::translate(state.lang, id);
    }

    // The same from and to squares, and the same promotion piece or none on both.
    bool same_move(std::string_view uci, std::string_view token)
    {
        // substr(2, 2) would throw on a text shorter than two characters, and a UCI move needs
        // four for its squares.
        if (uci.size() < 4 || token.size() < 4)
            return false;
        auto squares = [](std::string_view text) {
            return std::pair(
                chess::parse_square(text.substr(0, 2)), chess::parse_square(text.substr(2, 2)));
        };
        auto [from, to] = squares(token);
        // from and to are tested first because two unreadable texts would otherwise compare equal,
        // empty against empty.
        return from && to && squares(uci) == std::pair(from, to)
            && promotion_from_uci(uci) == promotion_from_uci(token);
    }

    // Plays a legal move on the puzzle board and records it; answers its English SAN.
    std::string record_move(app::AppState& state, chess::Move move, const std::string& uci)
    {
        // SAN depends on the position the move is played from, so that position is copied before
        // the board changes.
        chess::Position before = state.puzzle_board;
        chess::make_move(state.puzzle_board, move);
        std::string english = move_to_san(before, uci, app::Language::English).value_or(uci);
        append_puzzle_move(
            state, before, move, move_to_san(before, uci, state.lang).value_or(uci), english);
        return english;
    }

    void wrong_move(app::AppState& state)
    {
        state.engine_arrow.reset();
        state.engine_eval_text.clear();
        state.engine_lines.clear();
        state.engine_best_move.clear();
        state.user_arrows.clear();
        state.pending_arrow.reset();
        if (sounds_play(state))
            play_sound(*state.audio, sound_illegal);
        bool black = state.puzzle_board.side_to_move() == chess::Color::Black;
        set_status(state, black ? "wrong_move_black_play" : "wrong_move_white_play");
    }

    void puzzle_done(app::AppState& state, const std::string& english_san)
    {
        // The sound is chosen first because it reads the final position, and load_puzzle below
        // puts another puzzle on the board.
        if (sounds_play(state))
            play_sound(*state.audio, move_sound(state.puzzle_board, english_san, true));
        bool auto_load = state.settings.auto_load_next;
        if (state.puzzle_index + 1 >= state.puzzles.size()) {
            if (auto_load) {
                state.puzzle_solved = app::no_puzzle;
                close_puzzle_moves(state);
                state.solution_index = 1;
            } else {
                state.puzzle_solved = app::puzzle_done;
            }
            state.last_move = {};
            set_status(state, "all_puzzles_done");
        } else if (auto_load) {
            load_puzzle(state, true);
        } else {
            state.puzzle_solved = app::puzzle_done;
            set_status(state, "correct_puzzle");
        }
    }

    Task play_puzzle_move(
        app::AppState& state, std::uint8_t from, std::uint8_t to, const runtime::Clock& clock)
    {
        // The index test also covers an empty list, where index 0 is already past the end.
        if (state.puzzle_solved != app::puzzle_unsolved
            || state.puzzle_index >= state.puzzles.size())
            return Task::none();
        std::vector<std::string> tokens = solution_tokens(state.puzzles[state.puzzle_index].moves);

        // 1. to 4. Right when it is the solution's move or any move that mates: the puzzle
        // collection counts every mate as a solution.
        std::string uci
            = move_to_uci(state.puzzle_board, state.search_tab.promotion_piece, from, to);
        auto move = chess::parse_uci(state.puzzle_board, uci, chess::UciForm::Loose);
        // The mate is tried on a copy, so a move that turns out wrong has not touched the real
        // board.
        bool mates = false;
        if (move) {
            chess::Position after = state.puzzle_board;
            chess::make_move(after, *move);
            mates = chess::is_checkmate(after);
        }
        std::size_t i = state.solution_index;
        bool matches = i < tokens.size() && same_move(uci, tokens[i]);
        if (!move || !(mates || matches)) {
            wrong_move(state);
            return Task::none();
        }

        // 5. A right move
        std::string english = record_move(state, *move, uci);
        // Token 0 is the opponent's opening move, so the user's moves are tokens 1, 3 and so on.
        // With four tokens, playing token 1 sets the index to 2, the reply makes it 3, and playing
        // token 3 gives 4 >= 4, which ends the puzzle.
        state.solution_index = i + 1;
        // A mate ends the puzzle even when the solution would go on: the game is over.
        if (mates || i + 1 >= tokens.size()) {
            puzzle_done(state, english);
            return Task::none();
        }

        if (sounds_play(state))
            play_sound(*state.audio, move_sound(state.puzzle_board, english, false));
        const std::string& reply_text = tokens[state.solution_index];
        auto reply = chess::parse_uci(state.puzzle_board, reply_text, chess::UciForm::Loose);
        if (!reply) {
            // The solution was checked at load; only a changed list could get here.
            state.puzzle_solved = app::no_puzzle;
            set_status(state, "no_puzzle");
            return Task::none();
        }
        state.last_move
            = { static_cast<std::uint8_t>(reply->from()), static_cast<std::uint8_t>(reply->to()) };
        std::string reply_english = record_move(state, *reply, reply_text);
        ++state.solution_index;
        set_status(state, "correct_move");
        if (!sounds_play(state))
            return Task::none();

        // The reply's sound follows after a short gap, timed on a worker.
        std::size_t reply_sound = move_sound(state.puzzle_board, reply_english, false);
        // The sound is already chosen, as the board may have changed when the worker wakes. The
        // audio handle is captured by value and the state is not touched; the clock is captured by
        // reference, so it must outlive the pause.
        return Task::detached([audio = state.audio, reply_sound, &clock] {
            clock.sleep_for(reply_sound_delay, std::stop_token());
            play_sound(*audio, reply_sound);
        });
    }
}

// A mating move also gives check, so mate is tested first; with `with_mate` unset it sounds as a
// check. Check outranks capture: "Qxf7+" gives sound_check, not sound_capture.
std::size_t move_sound(const chess::Position& after, std::string_view english_san, bool with_mate)
{
    if (with_mate
        && (chess::is_checkmate(after) || english_san.find('#') != std::string_view::npos))
        return sound_checkmate;
    if (after.is_check() || english_san.find('+') != std::string_view::npos)
        return sound_check;
    if (english_san.find('x') != std::string_view::npos)
        return sound_capture;
    return sound_move;
}

void clear_drawn_marks(app::AppState& state)
{
    state.user_arrows.clear();
    state.pending_arrow.reset();
    state.hint_arrow.reset();
    state.engine_arrow.reset();
}

Task make_puzzle_move(
    app::AppState& state, std::uint8_t from, std::uint8_t to, const runtime::Clock& clock)
{
    // The marks go even when the move is then ignored, for a square outside 0 to 63 or a puzzle
    // that is already finished.
    clear_drawn_marks(state);
    if (from >= 64 || to >= 64)
        return Task::none();
    return play_puzzle_move(state, from, to, clock);
}

}
