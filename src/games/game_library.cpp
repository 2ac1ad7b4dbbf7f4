/*
 * Reads PGN games, stores them as the library and puts single games on the board. Text from a file
 * or from the input field goes through parse_pgn_games; set_game_library keeps the list, and
 * load_pgn_game or load_library_game shows one game from it. Loading a PGN file only returns the
 * games, so its caller has to store them. The Task handed back by the loaders comes from
 * tell_engine and is none when the engine is off or has no sender.
 */
#include "games/game_library.h"

#include <algorithm>
#include <utility>
#include <fmt/core.h>
#include "base/files.h"
#include "base/utf8.h"
#include "board/engine_position.h"
#include "board/game_record.h"
#include "board/move_text.h"
#include "chess/fen.h"
#include "games/pgn_reading.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace games {
namespace {

    using Task = runtime::Task<app::Message>;

    // 1. The Classroom mode on the Notation page, without the marks of the last game.
    void clear_board_marks(app::AppState& state)
    {
        state.mode = board::PlayMode::Classroom;
        state.panel_tab = views::PanelTab::Notation;
        state.user_arrows.clear();
        state.pending_arrow.reset();
        state.hint_arrow.reset();
        state.engine_arrow.reset();
    }

    // 5. The engine follows the start position when it runs.
    Task tell_engine(app::AppState& state)
    {
        // Reads board.start, so board::load_game must have run first. The text is stored even when
        // no engine is running.
        state.engine_fen
            = board::fix_fen_en_passant(chess::to_fen(state.board.start, chess::Counters::Reset));
        if (state.engine_off || !state.engine_sender)
            return Task::none();
        return board::send_engine_position(*state.engine_sender, state.engine_fen);
    }

} // namespace

void set_game_library(app::AppState& state, std::vector<PgnGame> games)
{
    // Copied first and moved second: the two lists are separate, and the filtered one starts out
    // holding the whole library.
    state.library_games = games;
    state.library_filtered = std::move(games);
    openings::update_opening_name(state);
}

std::optional<std::vector<PgnGame>> load_pgn_file(
    app::AppState& state, const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    auto text = base::read_whole_file(*path);
    std::string name = std::filesystem::path(*path).filename().string();
    if (!text) {
        state.status = fmt::format("Could not open {}: {}", name, text.error().message);
        return std::nullopt;
    }
    if (!base::is_valid_utf8(*text)) {
        state.status = fmt::format("Could not open {}: it is not UTF-8 text", name);
        return std::nullopt;
    }
    // Stored only after both checks, so a failed load keeps the previous text. An empty list
    // returned below means the file was read but gave no games, unlike nullopt.
    state.library_pgn_text = *text;
    return parse_pgn_games(*text);
}

runtime::Task<app::Message> load_pgn_text(app::AppState& state, std::string_view text)
{
    std::vector<PgnGame> games = parse_pgn_games(text);
    if (games.empty())
        return Task::none();
    // Only the first game is loaded; the rest go with the local list.
    return load_pgn_game(state, games.front());
}

runtime::Task<app::Message> load_pgn_game(app::AppState& state, const PgnGame& game)
{
    state.result_label = game.result;
    clear_board_marks(state);
    // This path takes no comments or side lines from the game, unlike load_library_game, so those
    // of the previous game must go.
    state.review.clear();
    state.variation_map.clear();
    // 2. to 4. The game from the standard start, rewound to it: each redo plays its next move.
    board::load_game(state, chess::start_position(), game.moves);
    Task task = tell_engine(state);
    openings::update_opening_name(state);
    return task;
}

runtime::Task<app::Message> load_library_game(app::AppState& state, std::size_t row)
{
    if (row >= state.library_filtered.size())
        return Task::none();
    // A reference into library_filtered: that list must not be replaced before the last use of
    // game below.
    const PgnGame& game = state.library_filtered[row];
    clear_board_marks(state);
    state.last_move = {};
    state.review = { game.comments.begin(), game.comments.end() };
    state.variation_map = { game.variations.begin(), game.variations.end() };
    // 2. to 4. The game from the standard start, rewound to it: each redo plays its next move.
    board::load_game(state, chess::start_position(), game.moves);
    // Labels go only to a game without a single comment: to its first book_label_moves moves, or
    // to all of them when it is shorter.
    if (state.review.empty())
        for (std::size_t i = 0; i < std::min(game.moves.size(), book_label_moves); ++i)
            state.review[i] = std::string(book_label);
    state.engine_eval_text.clear();
    state.engine_best_move.clear();
    Task task = tell_engine(state);
    openings::update_opening_name(state);
    return task;
}

std::optional<runtime::Task<app::Message>> analyze_pgn_input(app::AppState& state)
{
    if (state.pgn_input.empty())
        return std::nullopt;
    std::vector<PgnGame> pasted = parse_pgn_games(state.pgn_input);
    // Returning before the first change leaves the state as it was when the input holds no game.
    if (pasted.empty())
        return std::nullopt;
    state.view_flags.training_arrows = false;
    state.view_flags.course_arrows = false;
    state.trainer_book_moves.clear();
    state.master_arrows.clear();
    // The board's game with its labels, side lines and marks replaced, the engine told.
    runtime::Task<app::Message> task = load_pgn_game(state, pasted.front());
    // Must follow load_pgn_game, which reads pasted.front(); the move empties that list.
    set_game_library(state, std::move(pasted));
    return task;
}

}
