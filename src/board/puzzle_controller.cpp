/*
 * Chooses a puzzle from `puzzles`, sets it up on `puzzle_board` and shows hints from its solution.
 * Going back, jumping to a number and new search results all set `puzzle_index` and then go
 * through `load_puzzle`, which checks the puzzle, plays the opponent's first move and leaves
 * `solution_index` at the solver's first move. A puzzle that cannot be used ends in `close_puzzle`
 * with the list and index kept. `puzzle_index` counts from 0, while `puzzle_number_text` shows it
 * from 1.
 */
#include "board/puzzle_controller.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include "board/game_record.h"
#include "board/move_text.h"
#include "board/puzzle_solution.h"
#include "chess/fen.h"
#include "chess/uci.h"
#include "lang/lang.h"
#include "model/state.h"

namespace board {
namespace {
    void set_status(app::AppState& state, std::string_view id)
    {
        state.status = app::translate(state.lang, id);
    }

    // Nothing of the puzzle can be played: the board keeps its position, with nothing to undo.
    void close_puzzle(app::AppState& state, std::string_view status_id)
    {
        // Starting the list at the position already on the board leaves one history entry and no
        // moves, so there is nothing to step to in either direction.
        start_puzzle_moves(state, state.puzzle_board);
        state.last_move = {};
        state.puzzle_solved = app::no_puzzle;
        state.mode = PlayMode::Puzzle;
        set_status(state, status_id);
    }

    // A 1-based number: an optional "+", then digits only, within 64 bits.
    std::optional<std::uint64_t> parse_puzzle_number(std::string_view text)
    {
        // `from_chars` accepts no plus sign, so one is taken off first: "+7" gives 7, while "+"
        // alone and "++7" give none.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        if (text.empty())
            return std::nullopt;
        for (char c : text)
            if (c < '0' || c > '9')
                return std::nullopt;
        std::uint64_t value = 0;
        // With only digits left, the error that remains is a value too large for 64 bits, which
        // gives none instead of a wrapped number.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }
}

void load_puzzle(app::AppState& state, bool advance)
{
    // 1. Marks and the engine's shown output
    state.user_arrows.clear();
    state.pending_arrow.reset();
    state.hint_square.reset();
    state.hint_arrow.reset();
    state.engine_arrow.reset();
    state.engine_best_move.clear();
    state.engine_eval_text.clear();
    state.engine_lines.clear();

    // 2. Move lists of the previous puzzle: they start again below, at the new puzzle or at the
    // board that stays.
    state.review.clear();
    state.variation_map.clear();

    // 3.
    state.solution_index = 1;
    // At the last puzzle `next_puzzle` changes nothing, so the same puzzle is loaded again.
    if (advance)
        next_puzzle(state);

    // 4. The puzzle, checked whole before anything of it is played: the file is outside input.
    if (state.puzzle_index >= state.puzzles.size()) {
        close_puzzle(state, "no_puzzle_found");
        return;
    }
    const puzzles::Puzzle puzzle = state.puzzles[state.puzzle_index];
    auto start = chess::parse_fen(puzzle.fen);
    std::vector<std::string> tokens = solution_tokens(puzzle.moves);
    if (!start || !solution_plays(*start, tokens)) {
        close_puzzle(state, "no_puzzle");
        return;
    }

    // 5. The start position; Black to move keeps White's missing move in its place.
    state.puzzle_board = *start;
    // The order fixes the numbering: the gap takes ply 0, so Black's opening move lands on ply 1
    // and counts as Black's first move, not White's.
    start_puzzle_moves(state, *start);
    if (start->side_to_move() == chess::Color::Black)
        append_puzzle_gap(state);

    // 6. and 7. The opponent's opening move
    const std::string& opening = tokens[0];
    // Taking the first token and dereferencing the parse without a test both rest on
    // `solution_plays` having accepted the tokens above.
    chess::Move move = *chess::parse_uci(*start, opening, chess::UciForm::Loose);
    state.last_move
        = { static_cast<std::uint8_t>(move.from()), static_cast<std::uint8_t>(move.to()) };
    // The board moves before the entry is appended, because the append expects the board to show
    // the move already; `*start` stays unmoved, as the SAN texts need the position before it.
    chess::make_move(state.puzzle_board, move);
    append_puzzle_move(state, *start, move,
        move_to_san(*start, opening, state.lang).value_or(opening),
        move_to_san(*start, opening, app::Language::English).value_or(opening));

    // 8. and 9.
    bool black = state.puzzle_board.side_to_move() == chess::Color::Black;
    // The opponent has moved, so the side now to move is the solver's: a puzzle whose FEN has
    // White to move is solved as Black, with `puzzle_side` 1.
    set_status(state, black ? "black_to_move" : "white_to_move");
    state.puzzle_side = black ? 1 : 0;
    state.puzzle_fen = fix_fen_en_passant(chess::to_fen(state.puzzle_board));
    state.puzzle_solved = app::puzzle_unsolved;
    state.mode = PlayMode::Puzzle;

    // 10. A running engine analyses the puzzle position.
    if (!state.engine_off && state.engine_sender)
        state.engine_sender->try_send(state.puzzle_fen);
}

// Moves only the index and its text; loading is left to the caller. With 3 puzzles and index 2, 2
// + 1 >= 3 holds and nothing changes.
void next_puzzle(app::AppState& state)
{
    if (state.puzzles.empty() || state.puzzle_index + 1 >= state.puzzles.size())
        return;
    ++state.puzzle_index;
    state.puzzle_number_text = std::to_string(state.puzzle_index + 1);
}

void previous_puzzle(app::AppState& state)
{
    if (state.puzzle_index == 0 || state.mode != PlayMode::Puzzle)
        return;
    --state.puzzle_index;
    state.puzzle_number_text = std::to_string(state.puzzle_index + 1);
    load_puzzle(state, false);
}

// A number that is unreadable or out of range keeps the index, and the current puzzle starts
// afresh. With 5 puzzles "5" selects index 4, while "0" and "6" select nothing.
void go_to_puzzle(app::AppState& state)
{
    auto number = parse_puzzle_number(state.puzzle_number_text);
    if (number && *number >= 1 && *number <= state.puzzles.size())
        state.puzzle_index = static_cast<std::size_t>(*number - 1);
    load_puzzle(state, false);
}

// The old hint goes first, so each early return below leaves no hint showing.
void show_hint(app::AppState& state)
{
    state.hint_square.reset();
    state.hint_arrow.reset();
    if (state.puzzle_index >= state.puzzles.size())
        return;
    std::vector<std::string> tokens = solution_tokens(state.puzzles[state.puzzle_index].moves);
    if (state.solution_index >= tokens.size())
        return;
    // `solution_index` names the next move to be played, 1 right after loading. Only the four
    // square characters are used: "e7e8q" marks e7 and draws e7 to e8.
    const std::string& token = tokens[state.solution_index];
    if (token.size() < 4)
        return;
    auto from = chess::parse_square(std::string_view(token).substr(0, 2));
    auto to = chess::parse_square(std::string_view(token).substr(2, 2));
    if (!from || !to)
        return;
    state.hint_square = static_cast<std::uint8_t>(*from);
    state.hint_arrow
        = app::SquarePair { static_cast<std::uint8_t>(*from), static_cast<std::uint8_t>(*to) };
}

void load_search_results(app::AppState& state, std::optional<puzzles::PuzzleList> results)
{
    state.selected_square.reset();
    state.search_tab.searching = false;
    if (results) {
        std::printf("FOUND PUZZLES = %zu\n", results->size());
        std::fflush(stdout);
    }
    state.mode = PlayMode::Puzzle;
    // The stop has to go out before `load_puzzle` sends the new position, or it would follow that
    // position to the engine.
    if (!state.engine_off && state.engine_sender)
        state.engine_sender->try_send("STOP");
    // A search without a result and one with an empty list end alike: the earlier puzzles, index
    // and number text stay as they were.
    if (!results || results->empty()) {
        state.last_move = {};
        state.puzzle_solved = app::no_puzzle;
        set_status(state, "no_puzzle_found");
        return;
    }
    state.puzzles = std::move(*results);
    state.puzzle_index = 0;
    state.puzzle_number_text = "1";
    load_puzzle(state, false);
}

}
