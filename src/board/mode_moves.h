// The user's moves on the game board: free analysis (Classroom), play against the engine and
// play against the game database (Training), and the steps the opening trainer (Course) shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "board/game_record.h"
#include "chess/position.h"
#include "chess/types.h"
#include "model/game.h"
#include "model/message.h"
#include "runtime/task.h"

namespace app {
struct AppState;
}

namespace board {

// What a user's move in Classroom, Engine or Training mode did. The board knows nothing of the
// openings: the caller follows a played move with the opening label and the position refresh.
enum class ModeMove : std::uint8_t {
    Refused, // nothing was played
    Redo, // the move is the next taken-back one: redo_task() replays it
    Played,
};

// Plays the user's move in Classroom, Engine or Training mode, after the drawn marks were
// cleared; Course and Puzzle moves are refused here (the trainer and the puzzle play their own).
ModeMove make_mode_move(app::AppState&, std::uint8_t from, std::uint8_t to);

// A one-shot task that replays the next taken-back move.
runtime::Task<app::Message> redo_task();

// The steps of a user's move that the opening trainer shares.
// A king on its start square dropped on its own rook castles towards that rook.
std::uint8_t castling_target(const chess::Position&, std::uint8_t from, std::uint8_t to);
// The user's move with its texts and the last evaluation; the English SAN, or none when the
// record refused the move.
std::optional<std::string> play_user_move(
    app::AppState&, const chess::Position&, chess::Move, const std::string& uci);
// Plays a move sound when the settings allow it and an output is open.
void play_board_sound(const app::AppState&, std::size_t index);

// How the numbered text of a replaced line separates its moves.
enum class VariationSpacing : std::uint8_t {
    Single, // "12. Nf3 Nf6 13. d4"
    BlankAfterEach, // every move followed by a blank, a Black move after a White one by two
};

// The numbered text of the taken-back moves (most recently taken back last, so read from the
// back) when they start at ply `ply`: "1. e4 e5 2. Nf3", "2...Nc6 3. Bb5".
std::string variation_text(
    const std::vector<std::string>& redo_moves, std::size_t ply, VariationSpacing);

}
