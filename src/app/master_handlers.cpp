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
#include "chess/fen.h"
#include "chess/uci.h"
#include "model/state.h"
#include "openings/master_stats.h"
#include "openings/opening_names.h"

namespace app {
namespace {
    using board::PlayMode;

    std::optional<std::uint8_t> square_named(std::string_view name)
    {
        if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
            return std::nullopt;
        return static_cast<std::uint8_t>((name[0] - 'a') + 8 * (name[1] - '1'));
    }

    // The explorer writes castling as the king taking its own rook (e1h1); the board and the
    // Training check know it as the king's two-square step.
    std::uint8_t castling_arrow_target(
        const chess::Position& position, std::uint8_t from, std::uint8_t to)
    {
        auto piece = position.piece_at(from);
        if (!piece || piece->type != chess::PieceType::King)
            return to;
        constexpr std::uint8_t a1 = 0, c1 = 2, e1 = 4, g1 = 6, h1 = 7;
        constexpr std::uint8_t a8 = 56, c8 = 58, e8 = 60, g8 = 62, h8 = 63;
        if (from == e1 && to == h1)
            return g1;
        if (from == e1 && to == a1)
            return c1;
        if (from == e8 && to == h8)
            return g8;
        if (from == e8 && to == a8)
            return c8;
        return to;
    }

    std::string share_text(const openings::LichessBookMove& move, std::uint64_t games)
    {
        auto percent = [games](std::uint64_t count) {
            return 100.0f * static_cast<float>(count) / static_cast<float>(games);
        };
        return fmt::format("W:{:.0f}% D:{:.0f}% L:{:.0f}%", percent(move.white),
            percent(move.draws), percent(move.black));
    }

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
            if (games > 0)
                state.master_move_rows.push_back({ move.san, games, share_text(move, games) });
            if (move.uci.size() < 4)
                continue;
            auto from = square_named(std::string_view(move.uci).substr(0, 2));
            auto to = square_named(std::string_view(move.uci).substr(2, 2));
            if (!from || !to)
                continue;
            SquarePair arrow(*from, castling_arrow_target(position, *from, *to));
            if (std::find(state.master_arrows.begin(), state.master_arrows.end(), arrow)
                == state.master_arrows.end())
                state.master_arrows.push_back(arrow);
        }
        for (std::size_t i = 0; i < answer.top_games.size(); ++i)
            state.master_game_rows.push_back(
                { game_row_text(answer.top_games[i]), openings::master_game_offset + i });

        // The most played master move is also the line that Training answers with.
        if (!state.master_move_rows.empty()) {
            state.master_top_move = state.master_move_rows.front().move;
            state.trainer_reply = state.master_top_move;
        }
    }

    bool training_reply_due(const AppState& state)
    {
        return state.mode == PlayMode::Training && state.side_choice != views::SideOption::BothSides
            && static_cast<std::uint8_t>(board::current_position(state.board).side_to_move())
            != state.human_side;
    }
}

std::string master_position_key(const AppState& state)
{
    return chess::to_fen(board::current_position(state.board), chess::Counters::Reset);
}

Task fetch_explorer_moves(std::string key, openings::ExplorerRequest request)
{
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
    if (state.mode != PlayMode::Classroom && state.mode != PlayMode::Training)
        return Task::none();
    std::string key = master_position_key(state);
    auto cached = state.master_cache.find(key);
    if (cached != state.master_cache.end())
        return ready_message(Message::MasterMovesReceived {
            std::move(key), openings::clone_book_response(cached->second) });
    return fetch_explorer_moves(std::move(key));
}

Task on(AppState& state, Message::MasterMovesReceived message)
{
    // An answer for a position the user has left is kept for when the position comes back.
    if (message.key != master_position_key(state)) {
        if (message.answer)
            state.master_cache.insert_or_assign(message.key, std::move(*message.answer));
        return Task::none();
    }
    if (message.answer) {
        state.master_cache.insert_or_assign(
            message.key, openings::clone_book_response(*message.answer));
        // FIXME: megadatabase.json is not rewritten and the crawl of the following positions is
        // not started; both come with the explorer's cache file and crawl.
        show_answer(state, *message.answer);
    } else {
        openings::master_move_stats(state);
    }
    if (training_reply_due(state))
        return check_and_make_pgn_move(state);
    return Task::none();
}

Task on(AppState& state, const Message::ToggleMasterMoves&)
{
    state.master_moves_enabled = !state.master_moves_enabled;
    openings::update_opening_name(state);
    if (state.master_moves_enabled)
        return ready_message(Message::FetchMasterMoves {});
    return ready_message(Message::OpponentReplyDue {});
}

}
