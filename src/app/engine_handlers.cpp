// The game review and its backup of the main game, and the answer of the version check.
#include "app/engine_handlers.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include "app/version_check.h"
#include "board/game_record.h"
#include "board/move_text.h"
#include "board/review.h"
#include "board/vs_engine_controller.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace app {
namespace {
    // The last square, from a1 to h8, whose piece now differs from what the position before
    // the last move held there.
    std::optional<std::uint8_t> changed_square(
        const chess::Position& now, const chess::Position& before)
    {
        // Walks all 64 squares and keeps overwriting the result, so the highest match wins.
        // Squares that are empty now are skipped, which rules out the one the piece left: after
        // e2-e4, square 12 is empty and square 28 holds a new pawn, giving 28. Without any
        // difference the result is empty.
        std::optional<std::uint8_t> last;
        for (chess::Square square = 0; square < 64; ++square) {
            auto piece = now.piece_at(square);
            if (piece && piece != before.piece_at(square))
                last = static_cast<std::uint8_t>(square);
        }
        return last;
    }
}

Task on(AppState& state, const Message::ReviewGame&)
{
    // Moves that were taken back count too, so a game stepped back to its start can still be
    // reviewed.
    if (state.history.size() + state.redo_history.size() < 2) {
        state.status = "Not enough moves to review!";
        return Task::none();
    }
    state.reviewing = true;
    state.status = "Analyzing full game... Please wait.";
    std::vector<std::string> fens;
    for (const chess::Position& position : board::whole_game(state.history, state.redo_history))
        fens.push_back(board::fix_fen_en_passant(chess::to_fen(position)));
    // The engine path is the settings tab's text, not state.engine_path.
    return board::review_game(
        state.settings_tab.engine_path_text, std::move(fens), board::review_depth);
}

Task on(AppState& state, const Message::ReviewFinished& message)
{
    // Cleared before the outcome is looked at, so a failed review does not leave the state marked
    // as reviewing.
    state.reviewing = false;
    if (!message.summary) {
        state.status = "Game review failed to start engine.";
        return Task::none();
    }
    const board::ReviewSummary& summary = *message.summary;
    // Labels of an earlier review must go first, or they would remain at indexes the new one does
    // not label. A failed review returns above and keeps them.
    state.review.clear();
    for (const auto& [index, label] : summary.move_labels)
        state.review[static_cast<std::size_t>(index)] = label;

    board::back_up_main_line(state, board::Backup::Replace);

    state.status = fmt::format("Review Complete! White: {:.1f}% | Black: {:.1f}%",
        summary.white.accuracy, summary.black.accuracy);

    // With fewer than two entries the unsigned size() - 2 would wrap around. With five entries,
    // index 3 is the position compared with the board.
    if (state.history.size() >= 2) {
        auto square = changed_square(
            board::current_position(state.board), state.history[state.history.size() - 2]);
        if (square)
            state.last_move.second = square;
    }
    openings::update_opening_name(state);
    return Task::none();
}

Task on(AppState& state, const Message::RestoreMainGame&)
{
    // When nothing was restored, the label, variations and status stay as they are.
    if (!board::restore_main_line(state))
        return Task::none();
    // Counted after the restore, so it is the restored line's length. With 30 moves, variations at
    // keys 0 to 29 stay and those from 30 up are dropped.
    const std::size_t moves = state.san_moves.size();
    std::erase_if(state.variation_map, [&](const auto& entry) { return entry.first >= moves; });

    openings::update_opening_name(state);
    state.status = "Main Game Restored!";
    return openings::find_opening_name(state);
}

Task on(AppState&, const Message::CheckForUpdates&)
{
    return check_version();
}

Task on(AppState& state, Message::VersionChecked message)
{
    // A check that brought no answer leaves an earlier update notice in place.
    if (!message.info)
        return Task::none();
    // The version is printed by length, as "%.*s" does not need a terminating null; that length
    // must be an int, hence the cast.
    std::printf("Checking update: Current=%.*s, Remote=%s\n",
        static_cast<int>(program_version.size()), program_version.data(),
        message.info->latest_version.c_str());
    std::fflush(stdout);
    // The message is moved from only here, after its version has been printed and compared.
    // Otherwise the reset removes a notice from an earlier check.
    if (is_newer_version(message.info->latest_version))
        state.update_info = std::move(message.info);
    else
        state.update_info.reset();
    return Task::none();
}

}
