#include "games/game_library.h"

#include <algorithm>
#include <utility>
#include <fmt/core.h>
#include "app/state.h"
#include "base/files.h"
#include "board/engine_position.h"
#include "board/move_text.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "games/pgn_reading.h"
#include "openings/opening_names.h"

namespace games {
namespace {

    using Task = runtime::Task<app::Message>;

    bool is_utf8(std::string_view text)
    {
        std::size_t i = 0;
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        while (i < text.size()) {
            unsigned char first = byte(i);
            std::size_t length = first < 0x80    ? 1
                : first >= 0xC2 && first <= 0xDF ? 2
                : first >= 0xE0 && first <= 0xEF ? 3
                : first >= 0xF0 && first <= 0xF4 ? 4
                                                 : 0;
            if (length == 0 || text.size() - i < length)
                return false;
            for (std::size_t k = 1; k < length; ++k)
                if ((byte(i + k) & 0xC0) != 0x80)
                    return false;
            // Overlong forms, surrogates and code points past U+10FFFF.
            if ((first == 0xE0 && byte(i + 1) < 0xA0) || (first == 0xED && byte(i + 1) > 0x9F)
                || (first == 0xF0 && byte(i + 1) < 0x90) || (first == 0xF4 && byte(i + 1) > 0x8F))
                return false;
            i += length;
        }
        return true;
    }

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

    // 2. A new game at the standard start.
    void reset_game(app::AppState& state)
    {
        state.board = board::Game {};
        state.history.assign(1, state.board.start);
        state.redo_history.clear();
        state.san_moves.clear();
        state.redo_san_moves.clear();
        state.english_san_moves.clear();
        state.redo_english_san_moves.clear();
        state.eval_history.assign(1, 0.0f);
        state.redo_eval_history.clear();
    }

    // 3. The moves that replay, each with its text in the interface language and in English;
    // a move that does not replay is skipped.
    void play_moves(app::AppState& state, const std::vector<std::string>& moves)
    {
        for (const std::string& text : moves) {
            const chess::Position& before = state.history.back();
            auto move = chess::parse_san(before, text);
            if (!move)
                continue;
            std::string uci = chess::to_uci(*move);
            std::string shown = board::move_to_san(before, uci, state.lang).value_or(text);
            std::string english
                = board::move_to_san(before, uci, app::Language::English).value_or(text);
            chess::Position after = before;
            chess::make_move(after, *move);
            state.board.moves.push_back(*move);
            state.history.push_back(after);
            state.san_moves.push_back(std::move(shown));
            state.english_san_moves.push_back(std::move(english));
            state.eval_history.push_back(0.0f);
        }
    }

    template <typename T> void move_last(std::vector<T>& from, std::vector<T>& to)
    {
        if (from.empty())
            return;
        to.push_back(std::move(from.back()));
        from.pop_back();
    }

    // 4. Back to the start, every move on the redo lists with the first move last.
    void rewind(app::AppState& state)
    {
        state.board.moves.clear();
        while (state.history.size() > 1) {
            move_last(state.history, state.redo_history);
            move_last(state.san_moves, state.redo_san_moves);
            move_last(state.english_san_moves, state.redo_english_san_moves);
            move_last(state.eval_history, state.redo_eval_history);
        }
    }

    // 5. The engine follows the start position when it runs.
    Task tell_engine(app::AppState& state)
    {
        state.engine_fen
            = board::fix_fen_en_passant(chess::to_fen(state.board.start, chess::Counters::Reset));
        if (state.engine_off || !state.engine_sender)
            return Task::none();
        return board::send_engine_position(*state.engine_sender, state.engine_fen);
    }

} // namespace

void set_game_library(app::AppState& state, std::vector<PgnGame> games)
{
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
    if (!is_utf8(*text)) {
        state.status = fmt::format("Could not open {}: it is not UTF-8 text", name);
        return std::nullopt;
    }
    state.library_pgn_text = *text;
    return parse_pgn_games(*text);
}

runtime::Task<app::Message> load_pgn_text(app::AppState& state, std::string_view text)
{
    std::vector<PgnGame> games = parse_pgn_games(text);
    if (games.empty())
        return Task::none();
    const PgnGame& game = games.front();
    state.result_label = game.result;
    clear_board_marks(state);
    reset_game(state);
    state.review.clear();
    state.variation_map.clear();
    play_moves(state, game.moves);
    rewind(state);
    Task task = tell_engine(state);
    openings::update_opening_name(state);
    return task;
}

runtime::Task<app::Message> load_library_game(app::AppState& state, std::size_t row)
{
    if (row >= state.library_filtered.size())
        return Task::none();
    const PgnGame& game = state.library_filtered[row];
    clear_board_marks(state);
    state.last_move = {};
    reset_game(state);
    state.review = { game.comments.begin(), game.comments.end() };
    state.variation_map = { game.variations.begin(), game.variations.end() };
    play_moves(state, game.moves);
    rewind(state);
    if (state.review.empty())
        for (std::size_t i = 0; i < std::min(game.moves.size(), book_label_moves); ++i)
            state.review[i] = std::string(book_label);
    state.engine_eval_text.clear();
    state.engine_best_move.clear();
    Task task = tell_engine(state);
    openings::update_opening_name(state);
    return task;
}

}
