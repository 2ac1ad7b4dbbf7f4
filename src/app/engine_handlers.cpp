// The game review and its backup of the main game, and the answer of the version check.
#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include "app/state.h"
#include "app/version_check.h"
#include "board/move_text.h"
#include "board/review.h"
#include "board/vs_engine_controller.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "openings/opening_names.h"

namespace app {
namespace {
    // A list followed by its taken-back entries in game order (the redo lists hold the last
    // taken-back entry at their end).
    template <typename T>
    std::vector<T> whole(const std::vector<T>& played, const std::vector<T>& redo)
    {
        std::vector<T> all = played;
        all.insert(all.end(), redo.rbegin(), redo.rend());
        return all;
    }

    // The game through the positions: the moves that lead from each to the next, as far as
    // such moves exist.
    board::Game game_through(const std::vector<chess::Position>& positions)
    {
        board::Game game { positions.empty() ? chess::start_position() : positions.front(), {} };
        for (std::size_t i = 1; i < positions.size(); ++i) {
            std::optional<chess::Move> found;
            for (chess::Move move : chess::legal_moves(positions[i - 1])) {
                chess::Position after = positions[i - 1];
                chess::make_move(after, move);
                if (after == positions[i]) {
                    found = move;
                    break;
                }
            }
            if (!found)
                break;
            game.moves.push_back(*found);
        }
        return game;
    }

    // The last square, from a1 to h8, whose piece now differs from what the position before
    // the last move held there.
    std::optional<std::uint8_t> changed_square(
        const chess::Position& now, const chess::Position& before)
    {
        std::optional<std::uint8_t> last;
        for (chess::Square square = 0; square < 64; ++square) {
            auto piece = now.piece_at(square);
            if (piece && piece != before.piece_at(square))
                last = static_cast<std::uint8_t>(square);
        }
        return last;
    }
}

Task on_review_game(AppState& state, Message::ReviewGame)
{
    if (state.history.size() + state.redo_history.size() < 2) {
        state.status = "Not enough moves to review!";
        return Task::none();
    }
    state.reviewing = true;
    state.status = "Analyzing full game... Please wait.";
    std::vector<std::string> fens;
    for (const chess::Position& position : whole(state.history, state.redo_history))
        fens.push_back(board::fix_fen_en_passant(chess::to_fen(position)));
    return board::review_game(
        state.settings_tab.engine_path_text, std::move(fens), board::review_depth);
}

Task on_review_finished(AppState& state, Message::ReviewFinished message)
{
    state.reviewing = false;
    if (!message.summary) {
        state.status = "Game review failed to start engine.";
        return Task::none();
    }
    const board::ReviewSummary& summary = *message.summary;
    state.review.clear();
    for (const auto& [index, label] : summary.move_labels)
        state.review[static_cast<std::size_t>(index)] = label;

    GameBackup backup;
    backup.history = whole(state.history, state.redo_history);
    backup.board = game_through(backup.history);
    backup.san_moves = whole(state.san_moves, state.redo_san_moves);
    backup.english_san_moves = whole(state.english_san_moves, state.redo_english_san_moves);
    backup.eval_history = whole(state.eval_history, state.redo_eval_history);
    backup.review = state.review;
    state.main_game_backup = std::move(backup);

    state.status = fmt::format("Review Complete! White: {:.1f}% | Black: {:.1f}%",
        summary.white.accuracy, summary.black.accuracy);

    if (state.history.size() >= 2) {
        auto square = changed_square(
            board::game_position(state.board), state.history[state.history.size() - 2]);
        if (square)
            state.last_move.second = square;
    }
    openings::update_opening_name(state);
    return Task::none();
}

Task on_restore_main_game(AppState& state, Message::RestoreMainGame)
{
    if (!state.main_game_backup)
        return Task::none();
    GameBackup backup = std::move(*state.main_game_backup);
    state.main_game_backup.reset();

    state.history = backup.history;
    state.san_moves = backup.san_moves;
    state.english_san_moves = backup.english_san_moves;
    state.eval_history = backup.eval_history;
    state.review = backup.review;
    state.redo_history.clear();
    state.redo_san_moves.clear();
    state.redo_english_san_moves.clear();
    state.redo_eval_history.clear();

    const std::size_t moves = backup.san_moves.size();
    std::erase_if(state.variation_map, [&](const auto& entry) { return entry.first >= moves; });

    board::Game game { backup.history.empty() ? chess::start_position() : backup.history.front(),
        {} };
    chess::Position position = game.start;
    for (const std::string& san : backup.english_san_moves) {
        auto move = chess::parse_san(position, san);
        if (!move)
            continue;
        chess::make_move(position, *move);
        game.moves.push_back(*move);
    }
    // A text that did not replay would leave the board elsewhere than the restored list ends;
    // the board then stands at the list's last position, as after a takeback.
    if (!backup.history.empty() && position != backup.history.back())
        game = board::Game { backup.history.back(), {} };
    state.board = std::move(game);
    if (state.history.empty())
        state.history = { state.board.start };

    openings::update_opening_name(state);
    state.status = "Main Game Restored!";
    return openings::find_opening_name(state);
}

Task on_check_for_updates(AppState&, Message::CheckForUpdates)
{
    return check_version();
}

Task on_version_checked(AppState& state, Message::VersionChecked message)
{
    if (!message.info)
        return Task::none();
    std::printf("Checking update: Current=%.*s, Remote=%s\n",
        static_cast<int>(program_version.size()), program_version.data(),
        message.info->latest_version.c_str());
    std::fflush(stdout);
    if (is_newer_version(message.info->latest_version))
        state.update_info = std::move(message.info);
    else
        state.update_info.reset();
    return Task::none();
}

}
