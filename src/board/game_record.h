// The game record of the board: `board` (a start position and the moves made from it) and the
// parallel lists of the state, one entry per position or move, each with its list of taken-back
// entries (`history`/`redo_history`, `san_moves`, `english_san_moves`, `eval_history`,
// `game_moves`, each with its `redo_` twin), `last_move` and the backup of the main line. Every
// change to these lists goes through this module, which keeps them in step:
//
//   history.size() == eval_history.size() == san_moves.size() + 1
//                  == english_san_moves.size() + 1 == game_moves.size() + 1
//   the four redo lists and redo_moves all have the length of redo_history
//
// history[i + 1] is history[i] with game_moves[i] made; redo_history.back() is history.back()
// with redo_moves.back() made (a redo list is a stack: the next move to redo is last). Outside
// Puzzle mode the board stands at history.back(), its moves the last moves of game_moves.
// Puzzle mode shares the lists (its move list) but plays on `puzzle_board`, not on `board`; a
// closed puzzle list (below) keeps only its texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "chess/position.h"
#include "chess/types.h"
#include "model/game.h"
#include "model/language.h"

namespace app {
struct AppState;
}

namespace board {

// The game's current position: its start with its moves made.
chess::Position current_position(const Game&);

// A move with what the record keeps of it.
struct RecordedMove {
    chess::Move move;
    std::string san; // in the interface language
    std::string english_san; // English piece letters, as PGN writes them
    float eval = 0.0f; // of the position after the move, in pawns from White's side
};

// The move of `before` with its SAN texts from `move_to_san` in `lang` and in English,
// `fallback` standing in for a text that cannot be made.
RecordedMove describe_move(const chess::Position& before, chess::Move, app::Language lang,
    std::string_view fallback, float eval);

// Plays the move at the end of the played moves of the game board: one entry more in every list,
// the taken-back lists emptied, `last_move` on its squares. False, with nothing changed, when the
// move is not legal in the current position.
bool play_move(app::AppState&, const RecordedMove&);

// The last played move goes to the taken-back lists, or the last taken-back one comes back; the
// board then starts at the new current position with no moves. False when there is none.
bool take_back(app::AppState&);
bool redo(app::AppState&);

// The position after `moves` moves of the whole game (played followed by taken-back), reached by
// taking moves back or redoing them; as far as the game goes. The board then starts there;
// a jump to where the game stands changes nothing.
void jump_to(app::AppState&, std::size_t moves);

// A new game from `start`: no moves, nothing taken back, one evaluation for its position.
void reset_game(app::AppState&, const chess::Position& start, float first_eval = 0.0f);

// The game of a list of SAN texts from `start`: each text that reads as a legal move in turn is
// played (the others are skipped), with its texts in the interface language and in English (the
// text itself where none can be made) and evaluation 0, then the game is rewound to its start so
// that each redo plays its next move. The backup is left alone.
void load_game(
    app::AppState&, const chess::Position& start, const std::vector<std::string>& san_texts);

// The whole game: the played entries followed by the taken-back ones in game order.
template <typename T>
std::vector<T> whole_game(const std::vector<T>& played, const std::vector<T>& taken_back)
{
    std::vector<T> all = played;
    all.insert(all.end(), taken_back.rbegin(), taken_back.rend());
    return all;
}

// Keeps the whole game with a copy of `review` as the backup of the main line; an existing
// backup stays unless it is replaced.
enum class Backup : unsigned char { KeepExisting, Replace };
void back_up_main_line(app::AppState&, Backup);
// The backup becomes the game again, its review the review, with nothing taken back; the board
// holds its first position and all its moves. False, with nothing changed, without a backup.
bool restore_main_line(app::AppState&);

// Puzzle mode: the move list of `puzzle_board` starts at `start` (an empty list, nothing taken
// back); a move of the puzzle, from the position before it, is appended as the board already
// shows it. A gap is the missing White move of a puzzle where Black moves first: the position
// repeats, with "..." for its texts.
void start_puzzle_moves(app::AppState&, const chess::Position& start);
void append_puzzle_move(app::AppState&, const chess::Position& before, chess::Move, std::string san,
    std::string english_san);
void append_puzzle_gap(app::AppState&);
// After the last puzzle, with automatic loading on: nothing of the list can be stepped through
// any more (its history is the board's position alone), but the solved puzzle's moves stay
// shown. The one state where the move texts outnumber the positions; loading a puzzle or
// leaving Puzzle mode starts the lists again.
void close_puzzle_moves(app::AppState&);

// The in-step rule of the header's comment: none when every list of the record (and of its
// backup) keeps it, else what breaks it. Debug builds assert it after each operation above.
std::optional<std::string> record_fault(const app::AppState&);

}
