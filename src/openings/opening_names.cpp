// The opening label of the position on the board, by the played move sequence and by position,
// and the follow-up work of a position change.
#include "openings/opening_names.h"

#include <fmt/format.h>
#include "board/engine_position.h"
#include "board/move_text.h"
#include "chess/fen.h"
#include "model/message.h"
#include "model/state.h"
#include "openings/master_stats.h"
#include "openings/opening_lines.h"

namespace openings {
namespace {
    using Task = runtime::Task<app::Message>;

    chess::Position game_position(const board::Game& game)
    {
        chess::Position position = game.start;
        for (chess::Move move : game.moves)
            chess::make_move(position, move);
        return position;
    }

    // The square the last move went to: the last square, from a1 to h8, that holds a piece
    // which was not there before. Castling thus marks the king's square on the king's side
    // and the rook's on the queen's side; an en-passant capture marks the capturing pawn.
    void mark_last_move(app::AppState& state)
    {
        if (state.history.size() < 2) {
            state.last_move.second.reset();
            return;
        }
        const chess::Position now = game_position(state.board);
        const chess::Position& before = state.history[state.history.size() - 2];
        std::optional<std::uint8_t> target;
        for (std::uint8_t square = 0; square < 64; ++square) {
            auto piece = now.piece_at(square);
            if (piece && piece != before.piece_at(square))
                target = square;
        }
        if (target)
            state.last_move.second = target;
    }

    std::string sequence_label(const app::AppState& state, const OpeningLines& lines)
    {
        if (state.english_san_moves.empty())
            return {};
        std::string sequence;
        for (const std::string& move : state.english_san_moves) {
            if (!sequence.empty())
                sequence += ' ';
            sequence += move;
        }
        const OpeningLine* line = longest_opening_match(lines, sequence);
        if (!line)
            return "Starting Position";
        const char* kind = state.human_side == 0 ? "Opening" : "Defense";
        if (line->variation.empty())
            return fmt::format("{}: {}", kind, line->name);
        return fmt::format("{}: {} | Variation: {}", kind, line->name, line->variation);
    }

    // The map's label of the position, looked up by its full key, then without the en-passant
    // field, then by placement and side alone; none when no key is known.
    std::optional<std::string> position_label(
        const std::map<std::string, std::string>& names, const chess::Position& position)
    {
        std::string fen = chess::to_fen(position);
        std::string_view fields[4];
        std::string_view rest = fen;
        for (auto& field : fields) {
            std::size_t blank = rest.find(' ');
            field = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view {} : rest.substr(blank + 1);
        }
        std::string keys[3] = {
            fmt::format("{} {} {} {}", fields[0], fields[1], fields[2], fields[3]),
            fmt::format("{} {} {} -", fields[0], fields[1], fields[2]),
            fmt::format("{} {}", fields[0], fields[1]),
        };
        for (const std::string& key : keys)
            if (auto found = names.find(key); found != names.end())
                return found->second;
        return std::nullopt;
    }
}

void update_opening_name(app::AppState& state, const OpeningLines& lines)
{
    mark_last_move(state);
    state.opening_label = sequence_label(state, lines);

    state.master_arrows.clear();
    state.master_game_rows.clear();
    state.master_move_rows.clear();
    state.master_moves_summary.clear();
    if (state.mode == board::PlayMode::Puzzle)
        return;
    state.master_top_move.clear();
    state.trainer_reply.clear();
    if (!state.master_moves_enabled)
        master_move_stats(state);
}

void update_opening_name(app::AppState& state)
{
    update_opening_name(state, builtin_opening_lines());
}

runtime::Task<app::Message> find_opening_name(app::AppState& state)
{
    bool labelled = false;
    if (!state.opening_names.empty()) {
        for (auto it = state.history.rbegin(); it != state.history.rend(); ++it) {
            auto label = position_label(state.opening_names, *it);
            if (!label)
                continue;
            if (!label->empty()) {
                state.opening_label = std::move(*label);
                labelled = true;
            }
            break;
        }
    }
    if (!labelled && state.history.size() <= 1)
        state.opening_label = "Starting Position";

    std::vector<Task> tasks;
    if (!state.engine_off && state.engine_sender)
        tasks.push_back(board::send_engine_position(*state.engine_sender,
            board::fix_fen_en_passant(chess::to_fen(game_position(state.board)))));
    if (state.mode == board::PlayMode::Classroom || state.mode == board::PlayMode::Training) {
        if (state.master_moves_enabled)
            tasks.push_back(Task::done(app::Message::FetchMasterMoves {}));
        else
            tasks.push_back(Task::done(app::Message::OpponentReplyDue {}));
    }
    return Task::batch(std::move(tasks));
}

}
