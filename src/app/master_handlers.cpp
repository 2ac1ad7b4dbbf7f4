// The handlings of the master moves: the explorer's answers for the position on the board,
// the rows and arrows shown from them, and the Training reply they give.
#include "app/master_handlers.h"

#include <algorithm>
#include <fmt/format.h>
#include "app/board_moves.h"
#include "app/master_moves.h"
#include "app/settings.h"
#include "app/tasks.h"
#include "board/game_record.h"
#include "board/mode_moves.h"
#include "chess/fen.h"
#include "chess/uci.h"
#include "model/state.h"
#include "games/game_library.h"
#include "games/pgn_reading.h"
#include "openings/master_crawl.h"
#include "openings/master_game.h"
#include "openings/master_stats.h"
#include "openings/opening_names.h"

namespace app {
namespace {
    using board::PlayMode;

    // Turns a square name into its index, file plus eight times rank: "a1" is 0, "e4" is 4 + 8 * 3
    // = 28, "h8" is 63. The check keeps the result within 0 to 63; capital letters are refused
    // too.
    std::optional<std::uint8_t> square_named(std::string_view name)
    {
        if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
            return std::nullopt;
        return static_cast<std::uint8_t>((name[0] - 'a') + 8 * (name[1] - '1'));
    }

    // Needs games above zero, as it divides by it; show_answer checks that first. Each share is
    // rounded by itself, so the three need not add up to 100: one win, one draw and one loss give
    // 33% each.
    std::string share_text(const openings::LichessBookMove& move, std::uint64_t games)
    {
        auto percent = [games](std::uint64_t count) {
            return 100.0f * static_cast<float>(count) / static_cast<float>(games);
        };
        return fmt::format("W:{:.0f}% D:{:.0f}% L:{:.0f}%", percent(move.white),
            percent(move.draws), percent(move.black));
    }

    // A winner that is neither "white" nor "black" counts as a draw, and a missing year is shown
    // as 0.
    std::string game_row_text(const openings::LichessTopGame& game)
    {
        auto name = [](const std::optional<openings::LichessPlayer>& player) {
            return player ? player->name : std::string("Unknown");
        };
        const char* result = game.winner == "white" ? "1-0"
            : game.winner == "black"                ? "0-1"
                                                    : "1/2-1/2";
        return fmt::format("🌍 MASTER: {} vs {} ({}) [{}]", name(game.white), name(game.black),
            result, game.year.value_or(0));
    }

    // Rebuilds the rows and arrows from one answer, so nothing of the previous position stays in
    // them. The opening name, master_top_move and trainer_reply are different: they keep their old
    // values when the answer has nothing to put there.
    void show_answer(AppState& state, const openings::LichessBookResponse& answer)
    {
        if (answer.opening)
            state.explorer_opening = answer.opening->name;
        state.master_move_rows.clear();
        state.master_arrows.clear();
        state.master_game_rows.clear();

        const chess::Position position = board::current_position(state.board);
        for (const openings::LichessBookMove& move : answer.moves) {
            std::uint64_t games = move.white + move.draws + move.black;
            // A move without games gets no row, which also keeps share_text from dividing by zero.
            // It can still get an arrow below.
            if (games > 0)
                state.master_move_rows.push_back({ move.san, games, share_text(move, games) });
            if (move.uci.size() < 4)
                continue;
            // Only the first four letters count, so a promotion letter is dropped: e7e8q and e7e8n
            // both give the arrow e7 to e8, and the search below keeps just one of them.
            auto from = square_named(std::string_view(move.uci).substr(0, 2));
            auto to = square_named(std::string_view(move.uci).substr(2, 2));
            if (!from || !to)
                continue;
            // The explorer writes castling as the king taking its own rook (e1h1); the board and
            // the Training check know it as the king's two-square step.
            SquarePair arrow(*from, board::castling_target(position, *from, *to));
            if (std::find(state.master_arrows.begin(), state.master_arrows.end(), arrow)
                == state.master_arrows.end())
                state.master_arrows.push_back(arrow);
        }
        // The row number carries the game's index above master_game_offset. LibraryGameSelected
        // tells these rows from library rows by it, and select_master_game subtracts it again, so
        // the order here must match top_games.
        for (std::size_t i = 0; i < answer.top_games.size(); ++i)
            state.master_game_rows.push_back(
                { game_row_text(answer.top_games[i]), openings::master_game_offset + i });

        // The most played master move is also the line that Training answers with.
        if (!state.master_move_rows.empty()) {
            // Nothing is sorted here: the first row counts as the most played because the answer's
            // own order is kept.
            state.master_top_move = state.master_move_rows.front().move;
            state.trainer_reply = state.master_top_move;
        }
    }

    // Gives "Name (2700)" with a rating, "Name" without one, and the text of `nobody` when the
    // player is missing.
    std::string player_label(
        const std::optional<openings::LichessPlayer>& player, const char* nobody)
    {
        if (!player)
            return nobody;
        if (player->rating)
            return fmt::format("{} ({})", player->name, *player->rating);
        return player->name;
    }

    // True when Training is played with one human side and the other side is to move. The side to
    // move is cast to a number because human_side is stored as one.
    bool training_reply_due(const AppState& state)
    {
        return state.mode == PlayMode::Training && state.side_choice != views::SideOption::BothSides
            && static_cast<std::uint8_t>(board::current_position(state.board).side_to_move())
            != state.human_side;
    }
}

std::string master_position_key(const AppState& state)
{
    // Resetting the counters lets one position reached after different numbers of moves share a
    // single cache entry.
    return chess::to_fen(board::current_position(state.board), chess::Counters::Reset);
}

openings::ExplorerRequest explorer_request(const AppState& state)
{
    return state.master_explorer ? state.master_explorer->request() : openings::ExplorerRequest {};
}

Task fetch_explorer_moves(std::string key, openings::ExplorerRequest request)
{
    // The first function does the slow work and the second turns its result into a message. The
    // first is mutable because it moves its key out and writes the token into its own copy of the
    // request.
    return Task::perform(
        [key = std::move(key), request = std::move(request)]() mutable {
            request.token = load_settings().lichess_api_token;
            return openings::fetch_explorer_answer(std::move(key), request);
        },
        [](openings::ExplorerAnswer answer) {
            return Message::MasterMovesReceived { std::move(answer.fen), std::move(answer.answer) };
        });
}

Task on(AppState& state, const Message::FetchMasterMoves&)
{
    // In other modes the explorer is not asked and the rows already in the state stay.
    if (state.mode != PlayMode::Classroom && state.mode != PlayMode::Training)
        return Task::none();
    std::string key = master_position_key(state);
    auto cached = state.master_cache.find(key);
    // A cached answer takes the same way as a fetched one, through MasterMovesReceived, so showing
    // it and the Training reply are handled in one place. It is cloned because the cache keeps its
    // own copy.
    if (cached != state.master_cache.end())
        return ready_message(Message::MasterMovesReceived {
            std::move(key), openings::clone_book_response(cached->second) });
    return fetch_explorer_moves(std::move(key), explorer_request(state));
}

// Sorts the result into three cases: an answer for another position is only cached, one for the
// present position is cached, kept and shown, and a failed request falls back on
// master_move_stats. The key decides, since the board may have changed while the request ran.
Task on(AppState& state, Message::MasterMovesReceived message)
{
    // An answer for a position the user has left is kept for when the position comes back.
    if (message.key != master_position_key(state)) {
        if (message.answer)
            state.master_cache.insert_or_assign(message.key, std::move(*message.answer));
        return Task::none();
    }
    if (message.answer) {
        // A clone goes into the cache because the answer itself is still needed by keep and
        // show_answer below.
        state.master_cache.insert_or_assign(
            message.key, openings::clone_book_response(*message.answer));
        // The file takes the answer on its writer's thread, and the crawl goes on from here.
        if (state.master_explorer)
            state.master_explorer->keep(message.key, *message.answer);
        show_answer(state, *message.answer);
    } else {
        openings::master_move_stats(state);
    }
    // This comes last because show_answer sets trainer_reply, and the move must be made from the
    // new value.
    if (training_reply_due(state))
        return check_and_make_pgn_move(state);
    return Task::none();
}

Task on(AppState& state, const Message::ToggleMasterMoves&)
{
    // The flag is flipped before anything else, so the code below acts on the new setting:
    // switched on, the position is looked up; switched off, the opponent's reply is asked for
    // instead.
    state.master_moves_enabled = !state.master_moves_enabled;
    openings::update_opening_name(state);
    if (state.master_moves_enabled)
        return ready_message(Message::FetchMasterMoves {});
    return ready_message(Message::OpponentReplyDue {});
}

}

namespace app {

Task fetch_master_game(
    std::string id, openings::GameExportRequest request, std::string white, std::string black)
{
    return Task::perform(
        [id = std::move(id), request = std::move(request)] {
            return openings::fetch_lichess_game(id, request);
        },
        [white = std::move(white), black = std::move(black)](std::optional<std::string> pgn) {
            // The labels are copied, not moved, as this function is not mutable and its captures
            // are const.
            return Message::MasterGameDownloaded { std::move(pgn), white, black };
        });
}

namespace {
    // Also serves as a mark: MasterGameDownloaded clears the status only if it still equals this
    // text.
    constexpr const char* downloading_status = "Downloading Master Game...";

    // The address and the leave to use plain HTTP on loopback are taken from the same endpoints,
    // so they fit together. Without an explorer the request keeps its defaults.
    openings::GameExportRequest game_request(const AppState& state)
    {
        openings::GameExportRequest request;
        if (state.master_explorer) {
            request.base = state.master_explorer->endpoints().game_base;
            request.allow_plain_http_for_loopback
                = state.master_explorer->endpoints().allow_plain_http_for_loopback;
        }
        return request;
    }
}

Task select_master_game(AppState& state, std::size_t row)
{
    auto answer = state.master_cache.find(master_position_key(state));
    // The row is compared with the offset before the subtraction, which would wrap round to a huge
    // number for a smaller row. With three top games, offset + 2 is the last row accepted.
    if (answer == state.master_cache.end() || row < openings::master_game_offset
        || row - openings::master_game_offset >= answer->second.top_games.size())
        return Task::none();
    const openings::LichessTopGame& game
        = answer->second.top_games[row - openings::master_game_offset];
    // The old labels are copied before they are overwritten. They travel with the download and
    // come back in its message, so a failure can restore them without a field in the state for it.
    std::string white = state.white_label, black = state.black_label;
    state.white_label = player_label(game.white, "White Player");
    state.black_label = player_label(game.black, "Black Player");
    state.status = downloading_status;
    return fetch_master_game(game.id, game_request(state), std::move(white), std::move(black));
}

Task on(AppState& state, const Message::DownloadMasterGame& message)
{
    // The labels shown now are sent along unchanged, so a failed download puts back the ones from
    // the time of the request.
    return fetch_master_game(message.id, game_request(state), state.white_label, state.black_label);
}

Task on(AppState& state, Message::MasterGameDownloaded message)
{
    // An answer that holds no game (an error page, a broken download) is a failure too.
    std::vector<games::PgnGame> found;
    if (message.pgn)
        found = games::parse_pgn_games(*message.pgn);
    // One test covers both failures, as `found` is also empty when no text came.
    if (found.empty()) {
        state.white_label = std::move(message.white_label);
        state.black_label = std::move(message.black_label);
        state.status = "Failed to download master game. Check internet.";
        return Task::none();
    }
    // Only the first game is loaded, and the labels set when the row was chosen stay.
    Task engine = games::load_pgn_game(state, found.front());
    // The download's own note is done with; a status set since then stays.
    if (state.status == downloading_status)
        state.status.clear();
    // The opening name is looked up after the load, when the board already holds the new game.
    return Task::batch({ std::move(engine), openings::find_opening_name(state) });
}

}
