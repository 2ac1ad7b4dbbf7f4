/*
 * Keeps the record of a game as parallel lists in AppState: positions, moves, move texts in the
 * chosen language and in English, and evaluations, with a second set for the moves taken back.
 * Taking back, redoing and jumping carry entries from one set to the other; playing a move appends
 * to the first set and clears the second. The lists of a set have to change together, and
 * state.board has to agree with them outside puzzles. Each change therefore ends in check, which
 * asserts what record_fault finds. A whole game can also be set aside in main_game_backup and
 * brought back later.
 */
#include "board/game_record.h"

#include <cassert>
#include <utility>
#include <fmt/format.h>
#include "board/move_text.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "model/state.h"

namespace board {
namespace {
    // The missing White move of a puzzle where Black moves first.
    constexpr chess::Move no_move {};
    // Stands in both text lists wherever no_move stands in the moves.
    constexpr std::string_view gap_text = "...";

    void check(const app::AppState& state)
    {
        // Called outside the assert, so it runs in a build with NDEBUG too, where its result is
        // dropped. It walks the whole game and expects finished lists, so callers check once,
        // after the last list and the board are set.
        [[maybe_unused]] auto fault = record_fault(state);
        assert(!fault && "the game record's lists are out of step");
    }

    // Turns the order round: after moves 3 and 2 are taken back, the target holds 3, 2, and its
    // last entry is the next one to redo. An empty source is left alone, so lists of unequal
    // length pass here and show up in record_fault.
    template <typename T> void move_last(std::vector<T>& from, std::vector<T>& to)
    {
        if (from.empty())
            return;
        to.push_back(std::move(from.back()));
        from.pop_back();
    }

    // One entry of every list from the played lists to the taken-back ones.
    void step_back(app::AppState& state)
    {
        // Would take away the start position as well, so callers first make sure that history
        // holds at least two entries.
        move_last(state.history, state.redo_history);
        move_last(state.san_moves, state.redo_san_moves);
        move_last(state.english_san_moves, state.redo_english_san_moves);
        move_last(state.eval_history, state.redo_eval_history);
        move_last(state.game_moves, state.redo_moves);
    }

    void step_forward(app::AppState& state)
    {
        move_last(state.redo_history, state.history);
        move_last(state.redo_san_moves, state.san_moves);
        move_last(state.redo_english_san_moves, state.english_san_moves);
        move_last(state.redo_eval_history, state.eval_history);
        move_last(state.redo_moves, state.game_moves);
    }

    void clear_taken_back(app::AppState& state)
    {
        state.redo_history.clear();
        state.redo_san_moves.clear();
        state.redo_english_san_moves.clear();
        state.redo_eval_history.clear();
        state.redo_moves.clear();
    }

    // Leaves one position with its evaluation and no moves, which sets the rule that history and
    // eval_history are one entry longer than the move lists. It does not touch state.board.
    void clear_lists(app::AppState& state, const chess::Position& start, float first_eval)
    {
        state.history = { start };
        state.eval_history = { first_eval };
        state.san_moves.clear();
        state.english_san_moves.clear();
        state.game_moves.clear();
        clear_taken_back(state);
    }

    // `after` and `eval` belong to the position behind the move: move i leads from history[i] to
    // history[i + 1].
    void append(app::AppState& state, const chess::Position& after, chess::Move move,
        std::string san, std::string english_san, float eval)
    {
        state.history.push_back(after);
        state.san_moves.push_back(std::move(san));
        state.english_san_moves.push_back(std::move(english_san));
        state.eval_history.push_back(eval);
        state.game_moves.push_back(move);
    }

    // The position a listed move leads to; a gap repeats the position.
    chess::Position after_move(chess::Position position, chess::Move move)
    {
        if (move != no_move)
            chess::make_move(position, move);
        return position;
    }

    // Recognises what close_puzzle_moves leaves: after five moves, history holds 1 position while
    // the moves and both text lists hold 5. The length rule of record_fault would reject that, so
    // this form is let through on its own terms.
    bool is_closed_puzzle_list(const app::AppState& state)
    {
        return state.mode == PlayMode::Puzzle && state.puzzle_solved == app::no_puzzle
            && state.history.size() == 1 && state.eval_history.size() == 1
            && state.redo_history.empty() && state.history.front() == state.puzzle_board
            && state.game_moves.size() == state.san_moves.size()
            && state.san_moves.size() == state.english_san_moves.size();
    }

    bool is_legal(const chess::Position& position, chess::Move move)
    {
        return chess::legal_moves(position).contains(move);
    }

    // The fault of positions that do not follow from each other by the listed moves.
    std::optional<std::string> chain_fault(const std::vector<chess::Position>& positions,
        const std::vector<chess::Move>& moves, std::string_view name)
    {
        // `positions` must be one longer than `moves`, since positions[i + 1] is read for the last
        // move too. Both callers compare the lengths first.
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (moves[i] != no_move && !is_legal(positions[i], moves[i]))
                return fmt::format("{}: move {} is not legal in its position", name, i);
            // For a gap the two neighbouring positions have to be equal.
            if (after_move(positions[i], moves[i]) != positions[i + 1])
                return fmt::format("{}: move {} does not lead to the next position", name, i);
        }
        return std::nullopt;
    }

    std::optional<std::string> length_fault(
        std::size_t expected, std::size_t length, std::string_view name)
    {
        if (length == expected)
            return std::nullopt;
        return fmt::format("{} holds {} entries, not {}", name, length, expected);
    }

    std::optional<std::string> backup_fault(const app::GameBackup& backup)
    {
        if (backup.history.empty())
            return "the backup holds no position";
        // The empty case has to be turned away above, as size() - 1 would wrap round to a huge
        // number. A backup has no move list besides the one in its board, so board.moves is
        // measured here.
        const std::size_t moves = backup.history.size() - 1;
        for (auto fault : { length_fault(moves, backup.san_moves.size(), "backup san_moves"),
                 length_fault(moves, backup.english_san_moves.size(), "backup english_san_moves"),
                 length_fault(moves + 1, backup.eval_history.size(), "backup eval_history"),
                 length_fault(moves, backup.board.moves.size(), "backup moves") })
            if (fault)
                return fault;
        if (backup.board.start != backup.history.front())
            return "the backup's board does not start at its first position";
        return chain_fault(backup.history, backup.board.moves, "backup");
    }

    // The played moves that lead from `start` to the current position, or none when a gap
    // breaks the way.
    std::optional<Game> played_game(const app::AppState& state)
    {
        Game game { state.history.front(), state.game_moves };
        for (chess::Move move : game.moves)
            if (move == no_move)
                return std::nullopt;
        return game;
    }
}

// Replays the board's moves from its start without testing them, so they have to be legal in turn.
// The cost grows with the number of moves on the board, not with the length of the game.
chess::Position current_position(const Game& game)
{
    chess::Position position = game.start;
    for (chess::Move move : game.moves)
        chess::make_move(position, move);
    return position;
}

// Needs the position before the move, because the same move is written differently depending on
// what else could go to that square. `fallback` stands in for either text when no SAN can be
// formed.
RecordedMove describe_move(const chess::Position& before, chess::Move move, app::Language lang,
    std::string_view fallback, float eval)
{
    const std::string uci = chess::to_uci(move);
    return RecordedMove {
        move,
        move_to_san(before, uci, lang).value_or(std::string(fallback)),
        move_to_san(before, uci, app::Language::English).value_or(std::string(fallback)),
        eval,
    };
}

bool play_move(app::AppState& state, const RecordedMove& played)
{
    const chess::Position before = current_position(state.board);
    // Tested before anything is changed, so a refused move leaves the record and the taken-back
    // moves as they were.
    if (!is_legal(before, played.move))
        return false;
    chess::Position after = before;
    chess::make_move(after, played.move);
    // The board keeps its start and grows: two moves played after a takeback give a board of two
    // moves, which record_fault compares with the last two of game_moves.
    state.board.moves.push_back(played.move);
    append(state, after, played.move, played.san, played.english_san, played.eval);
    // The taken-back moves followed the old line and need not fit behind the new move.
    clear_taken_back(state);
    // The other functions here leave last_move as it was.
    state.last_move = { static_cast<std::uint8_t>(played.move.from()),
        static_cast<std::uint8_t>(played.move.to()) };
    check(state);
    return true;
}

bool take_back(app::AppState& state)
{
    // One entry is the start position alone, with no move to take back.
    if (state.history.size() < 2)
        return false;
    step_back(state);
    // The board begins anew at the position reached, without moves of its own. That agrees with
    // the record at any point of the game, as the board's start may be any position that its moves
    // lead on from.
    state.board = Game { state.history.back(), {} };
    check(state);
    return true;
}

bool redo(app::AppState& state)
{
    if (state.redo_history.empty())
        return false;
    step_forward(state);
    state.board = Game { state.history.back(), {} };
    check(state);
    return true;
}

// `moves` counts from the start of the game. With 6 moves played and 4 taken back, 2 steps back
// four times, 9 steps forward three times, and 20 stops at 10, where the taken-back list runs out.
void jump_to(app::AppState& state, std::size_t moves)
{
    // Returns before the board is replaced, so it keeps the moves it holds.
    if (moves == state.game_moves.size())
        return;
    // The second condition keeps the start position. It also leaves a closed puzzle list
    // unchanged, which has moves but a single position.
    while (state.game_moves.size() > moves && state.history.size() > 1)
        step_back(state);
    while (state.game_moves.size() < moves && !state.redo_history.empty())
        step_forward(state);
    state.board = Game { state.history.back(), {} };
    check(state);
}

void reset_game(app::AppState& state, const chess::Position& start, float first_eval)
{
    state.board = Game { start, {} };
    clear_lists(state, start, first_eval);
    check(state);
}

void load_game(
    app::AppState& state, const chess::Position& start, const std::vector<std::string>& san_texts)
{
    state.board = Game { start, {} };
    clear_lists(state, start, 0.0f);
    for (const std::string& text : san_texts) {
        // Refers into history, so append's push_back can leave it dangling; it is used before that
        // and taken again for each text.
        const chess::Position& before = state.history.back();
        auto move = chess::parse_san(before, text);
        // A text that gives no move is passed over and the next one is read in the same position,
        // so the record can be shorter than san_texts.
        if (!move)
            continue;
        RecordedMove played = describe_move(before, *move, state.lang, text, 0.0f);
        chess::Position after = before;
        chess::make_move(after, played.move);
        append(state, after, played.move, std::move(played.san), std::move(played.english_san),
            played.eval);
    }
    // The game opens at its start with its moves on the taken-back lists, where redo and jump_to
    // find them in game order.
    while (state.history.size() > 1)
        step_back(state);
    state.board = Game { start, {} };
    check(state);
}

void back_up_main_line(app::AppState& state, Backup mode)
{
    if (state.main_game_backup && mode == Backup::KeepExisting)
        return;
    app::GameBackup backup;
    backup.history = whole_game(state.history, state.redo_history);
    // The board takes its start from backup.history, which therefore has to be filled first.
    backup.board = Game { backup.history.front(), whole_game(state.game_moves, state.redo_moves) };
    backup.san_moves = whole_game(state.san_moves, state.redo_san_moves);
    backup.english_san_moves = whole_game(state.english_san_moves, state.redo_english_san_moves);
    backup.eval_history = whole_game(state.eval_history, state.redo_eval_history);
    backup.review = state.review;
    state.main_game_backup = std::move(backup);
    check(state);
}

bool restore_main_line(app::AppState& state)
{
    if (!state.main_game_backup)
        return false;
    app::GameBackup backup = std::move(*state.main_game_backup);
    // Moving out of an optional does not empty it: it would still hold a backup, now without
    // positions, and record_fault would report that.
    state.main_game_backup.reset();
    state.history = std::move(backup.history);
    state.san_moves = std::move(backup.san_moves);
    state.english_san_moves = std::move(backup.english_san_moves);
    state.eval_history = std::move(backup.eval_history);
    state.game_moves = std::move(backup.board.moves);
    state.review = std::move(backup.review);
    // The backup covers the moves that were ahead as well, so the game comes back standing at its
    // last move, even if it was set aside at an earlier one.
    clear_taken_back(state);
    // A main line kept from a puzzle's move list holds its gap, which the board cannot play:
    // the board then stands at the last position, as after a takeback.
    auto game = played_game(state);
    state.board = game ? std::move(*game) : Game { state.history.back(), {} };
    check(state);
    return true;
}

void start_puzzle_moves(app::AppState& state, const chess::Position& start)
{
    // state.board stays as it is, which record_fault accepts in puzzle mode, or when the board
    // happens to agree with the new list.
    clear_lists(state, start, 0.0f);
    check(state);
}

void append_puzzle_move(app::AppState& state, const chess::Position& before, chess::Move move,
    std::string san, std::string english_san)
{
    // Moves taken back from the puzzle's list left the puzzle board where it was: the list
    // comes back to it first.
    while (state.history.back() != before && !state.redo_history.empty())
        step_forward(state);
    // No step forward reached `before`, so the list cannot be continued and starts again from
    // there.
    if (state.history.back() != before)
        clear_lists(state, before, 0.0f);
    append(state, after_move(before, move), move, std::move(san), std::move(english_san), 0.0f);
    clear_taken_back(state);
    check(state);
}

void append_puzzle_gap(app::AppState& state)
{
    // append leaves the taken-back lists alone, so with entries in them the gap would land in the
    // middle of the game.
    assert(state.redo_history.empty());
    // The position and the evaluation are repeated, as nothing was played. The position is passed
    // as a reference into the list that append extends, which push_back allows.
    append(state, state.history.back(), no_move, std::string(gap_text), std::string(gap_text),
        state.eval_history.back());
    check(state);
}

void close_puzzle_moves(app::AppState& state)
{
    // Drops the positions but keeps the moves and their texts. With one position left, take_back
    // refuses and the list can no longer be stepped through.
    state.history = { state.puzzle_board };
    // The braces copy the last value before the assignment replaces the vector's contents.
    state.eval_history = { state.eval_history.back() };
    clear_taken_back(state);
    check(state);
}

std::optional<std::string> record_fault(const app::AppState& state)
{
    if (state.history.empty())
        return "history holds no position";
    if (is_closed_puzzle_list(state))
        return std::nullopt;
    const std::size_t moves = state.history.size() - 1;
    const std::size_t taken_back = state.redo_history.size();
    for (auto fault :
        { length_fault(moves, state.san_moves.size(), "san_moves"),
            length_fault(moves, state.english_san_moves.size(), "english_san_moves"),
            length_fault(moves + 1, state.eval_history.size(), "eval_history"),
            length_fault(moves, state.game_moves.size(), "game_moves"),
            length_fault(taken_back, state.redo_san_moves.size(), "redo_san_moves"),
            length_fault(taken_back, state.redo_english_san_moves.size(), "redo_english_san_moves"),
            length_fault(taken_back, state.redo_eval_history.size(), "redo_eval_history"),
            length_fault(taken_back, state.redo_moves.size(), "redo_moves") })
        if (fault)
            return fault;

    if (auto fault = chain_fault(state.history, state.game_moves, "played"))
        return fault;
    // The taken-back positions in game order follow the current one.
    std::vector<chess::Position> ahead { state.history.back() };
    // With 2 moves taken back, `ahead` holds 3 positions, the current one and the two behind it,
    // as chain_fault needs for 2 moves.
    ahead.insert(ahead.end(), state.redo_history.rbegin(), state.redo_history.rend());
    std::vector<chess::Move> ahead_moves(state.redo_moves.rbegin(), state.redo_moves.rend());
    if (auto fault = chain_fault(ahead, ahead_moves, "taken back"))
        return fault;

    // The puzzle functions change the lists without state.board, so the two are not compared in
    // that mode.
    if (state.mode != PlayMode::Puzzle) {
        const std::size_t on_board = state.board.moves.size();
        // Has to come before the subtraction below, which would wrap round if the board held more
        // moves than the game.
        if (on_board > moves)
            return fmt::format("the board holds {} moves of a game of {}", on_board, moves);
        // In a game of 6 moves with 2 on the board, the start has to equal history[4], and the
        // board's moves have to be game_moves[4] and game_moves[5].
        if (state.board.start != state.history[moves - on_board])
            return "the board does not start at a position of the game";
        for (std::size_t i = 0; i < on_board; ++i)
            if (state.board.moves[i] != state.game_moves[moves - on_board + i])
                return fmt::format("the board's move {} is not the game's", i);
    }

    if (state.main_game_backup)
        return backup_fault(*state.main_game_backup);
    return std::nullopt;
}

}
