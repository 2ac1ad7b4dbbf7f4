/*
 * Counts which moves the library games played from the board's position and turns the counts into
 * display rows, arrows, a summary and a reply. The position is rebuilt from the board's moves and
 * hashed, each game is searched for that hash, and the move that follows is tallied. Game rows and
 * arrows are appended while the games are read, so the caller empties them beforehand, as
 * update_opening_name does; the move rows and the summary are replaced at the end.
 */
#include "openings/master_stats.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <string>
#include <unordered_map>
#include <vector>
#include "chess/san.h"
#include "model/pgn_game.h"
#include "model/state.h"

namespace openings {
namespace {
    struct MoveTally {
        std::string move;
        std::uint64_t games = 0, white_wins = 0, black_wins = 0, draws = 0;
    };

    constexpr std::size_t max_game_rows = 30;

    // The game's move from the position: its first move when the game on the board has none,
    // else the move after the first visit of the position; none when the game ends there or
    // never comes by.
    const std::string* next_move(const games::PgnGame& game, bool at_start, std::uint64_t hash)
    {
        if (at_start)
            return game.moves.empty() ? nullptr : &game.moves.front();
        auto visit = std::find(game.position_hashes.begin(), game.position_hashes.end(), hash);
        if (visit == game.position_hashes.end())
            return nullptr;
        // position_hashes[i] belongs to the position after moves[i], so a visit at index 0
        // continues with moves[1].
        std::size_t next = std::size_t(visit - game.position_hashes.begin()) + 1;
        return next < game.moves.size() ? &game.moves[next] : nullptr;
    }

    std::string percent(std::uint64_t part, std::uint64_t whole)
    {
        // The whole must not be zero; each tally has at least one game. Shares are rounded singly,
        // so three results of one game each show 33% apiece, 99% in all.
        float share = static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
        return fmt::format("{:.0f}", share);
    }
}

void master_move_stats(app::AppState& state)
{
    if (state.library_games.empty())
        return;
    chess::Position position = state.board.start;
    for (chess::Move move : state.board.moves)
        chess::make_move(position, move);
    const std::uint64_t hash = games::position_hash(position);
    // With no move played there is no hash to look for, since a game's hashes begin after its
    // first move.
    const bool at_start = state.history.size() == 1;

    // Tallies in the order their moves first come; rows of equal counts keep that order.
    std::vector<MoveTally> tallies;
    std::unordered_map<std::string, std::size_t> tally_of;
    auto& game_rows = state.master_game_rows;
    auto& arrows = state.master_arrows;
    for (std::size_t k = 0; k < state.library_games.size(); ++k) {
        const games::PgnGame& game = state.library_games[k];
        const std::string* move = next_move(game, at_start, hash);
        if (!move)
            continue;
        // A new move gets the index that push_back is about to fill. Indices stay valid when the
        // vector grows, where pointers would not.
        auto [slot, added] = tally_of.try_emplace(*move, tallies.size());
        if (added)
            tallies.push_back(MoveTally { *move });
        MoveTally& tally = tallies[slot->second];
        ++tally.games;
        // A game with another result, such as "*", still counts in games, so the three percentages
        // may add up to less than 100.
        if (game.result.find("1-0") != std::string::npos)
            ++tally.white_wins;
        else if (game.result.find("0-1") != std::string::npos)
            ++tally.black_wins;
        else if (game.result.find("1/2") != std::string::npos)
            ++tally.draws;

        std::string text
            = fmt::format("{} vs {} ({}) [{}]", game.white, game.black, game.result, game.year);
        // Games with identical text share one row, which keeps the index k of the first.
        if (game_rows.size() < max_game_rows
            && std::none_of(game_rows.begin(), game_rows.end(),
                [&](const openings::MasterGameRow& row) { return row.text == text; }))
            game_rows.push_back({ std::move(text), k });

        if (auto read = chess::parse_san(position, *move)) {
            app::SquarePair pair { static_cast<std::uint8_t>(read->from()),
                static_cast<std::uint8_t>(read->to()) };
            // Promotions to different pieces share their squares and so draw one arrow.
            if (std::find(arrows.begin(), arrows.end(), pair) == arrows.end())
                arrows.push_back(pair);
        }
    }
    if (tallies.empty())
        return;

    // The stable sort keeps moves of equal count in the order they were first met, which also
    // decides the top move on a tie.
    std::stable_sort(tallies.begin(), tallies.end(),
        [](const MoveTally& a, const MoveTally& b) { return a.games > b.games; });
    state.master_top_move = tallies.front().move;
    state.trainer_reply = tallies.front().move;
    std::string summary;
    std::vector<openings::MasterMoveRow> rows;
    for (const MoveTally& tally : tallies) {
        if (!summary.empty())
            summary += ", ";
        summary += fmt::format("{} ({})", tally.move, tally.games);
        rows.push_back({ tally.move, tally.games,
            fmt::format("W:{}% D:{}% L:{}%", percent(tally.white_wins, tally.games),
                percent(tally.draws, tally.games), percent(tally.black_wins, tally.games)) });
    }
    state.master_moves_summary = std::move(summary);
    state.master_move_rows = std::move(rows);
}

}
