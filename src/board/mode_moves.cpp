/*
 * Turns a pair of squares from the board into a move of the game record, by the rules of the
 * current mode. `make_mode_move` picks the path; both paths map a king dropped on its rook to
 * castling, build the UCI text, parse it against the current position and record the move through
 * `play_user_move`. Only the Classroom and Engine path first compares the move with the taken-back
 * line, because recording a move empties that line. Training instead admits a move by its presence
 * in `master_arrows`.
 */
#include "board/mode_moves.h"

#include <algorithm>
#include <fmt/format.h>
#include "board/game_record.h"
#include "board/move_text.h"
#include "board/puzzle_moves.h"
#include "board/sounds.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "model/state.h"

namespace board {
namespace {
    using Task = runtime::Task<app::Message>;

    // `human_side` holds the number of a `chess::Color`, so it compares directly with the side to
    // move; with BothSides it is not looked at.
    bool humans_turn(const app::AppState& state, const chess::Position& position)
    {
        return state.side_choice == views::SideOption::BothSides
            || static_cast<std::uint8_t>(position.side_to_move()) == state.human_side;
    }

    // Replaying the next taken-back move is a redo (true); any other move leaves the taken-back
    // line, which is kept as a side line and, the first time, in the backup of the main game.
    bool leave_or_redo(
        app::AppState& state, const chess::Position& position, const Result<chess::Move>& move)
    {
        if (state.redo_history.empty() || !move)
            return false;
        chess::Position after = position;
        chess::make_move(after, *move);
        // Resulting positions are compared, not move texts. On a match the record stays untouched
        // here; the replay itself comes with the `RedoMove` message.
        if (after == state.redo_history.back()) {
            state.selected_square.reset();
            return true;
        }
        // Backup and side line have to be taken now: the caller's `play_user_move` empties the
        // taken-back lists, and their moves would be gone.
        back_up_main_line(state, Backup::KeepExisting);
        // The key is the number of moves played before the side line starts. With 1. e4 e5 on the
        // board and Nf3 taken back, the key is 2 and the text "2. Nf3"; a later line left at the
        // same ply overwrites it.
        if (!state.redo_english_san_moves.empty())
            state.variation_map[state.san_moves.size()] = variation_text(
                state.redo_english_san_moves, state.san_moves.size(), VariationSpacing::Single);
        return false;
    }

    // Classroom and Engine: every legal move (of the human's side in Engine mode) is played.
    ModeMove free_move(app::AppState& state, std::uint8_t from, std::uint8_t to)
    {
        chess::Position position = current_position(state.board);
        if (state.mode == PlayMode::Classroom)
            state.master_arrows.clear();
        else if (!humans_turn(state, position))
            return ModeMove::Refused;
        to = castling_target(position, from, to);
        std::string uci = move_to_uci(position, state.search_tab.promotion_piece, from, to);
        auto move = chess::parse_uci(position, uci, chess::UciForm::Loose);
        if (leave_or_redo(state, position, move))
            return ModeMove::Redo;
        auto english = move ? play_user_move(state, position, *move, uci) : std::nullopt;
        if (!english)
            return ModeMove::Refused;
        // By now `history.back()` is the position after the move, as `play_user_move` has appended
        // it.
        play_board_sound(state, move_sound(state.history.back(), *english, true));
        return ModeMove::Played;
    }

    ModeMove training_move(app::AppState& state, std::uint8_t from, std::uint8_t to)
    {
        chess::Position position = current_position(state.board);
        if (!humans_turn(state, position))
            return ModeMove::Refused;
        to = castling_target(position, from, to);
        // The test covers squares only, so the promotion choice plays no part in it. `to` is
        // already the castling target, so castling is looked up as the king's own step, e1 to g1.
        if (std::find(
                state.master_arrows.begin(), state.master_arrows.end(), app::SquarePair(from, to))
            == state.master_arrows.end()) {
            state.status = "Move not in PGN database!";
            state.selected_square.reset();
            play_board_sound(state, sound_two_pieces);
            return ModeMove::Refused;
        }
        std::string uci = move_to_uci(position, state.search_tab.promotion_piece, from, to);
        auto move = chess::parse_uci(position, uci, chess::UciForm::Loose);
        state.selected_square.reset();
        if (!move || !play_user_move(state, position, *move, uci))
            return ModeMove::Refused;
        state.user_arrows.clear();
        state.engine_arrow.reset();
        state.status = "Correct!";
        play_board_sound(state, sound_move);
        return ModeMove::Played;
    }
}

Task redo_task()
{
    return Task::done(app::Message::RedoMove {});
}

void play_board_sound(const app::AppState& state, std::size_t index)
{
    if (state.settings.play_sound && state.audio)
        play_sound(*state.audio, index);
}

std::optional<std::string> play_user_move(
    app::AppState& state, const chess::Position& position, chess::Move move, const std::string& uci)
{
    RecordedMove played = describe_move(position, move, state.lang, uci, state.current_eval);
    if (!play_move(state, played))
        return std::nullopt;
    return played.english_san;
}

// Castling rights and a blocked path are not tested here; the mapped square goes into the UCI
// text, and parsing and the record decide whether the move is legal.
std::uint8_t castling_target(const chess::Position& position, std::uint8_t from, std::uint8_t to)
{
    auto king = position.piece_at(from);
    auto rook = position.piece_at(to);
    if (!king || !rook || king->type != chess::PieceType::King
        || rook->type != chess::PieceType::Rook || king->color != rook->color)
        return to;
    // Squares count along the files from a1 = 0, with 8 more per rank, so e8 is 7 * 8 + 4 = 60. A
    // king on any other square keeps the square it was dropped on.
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

std::string variation_text(
    const std::vector<std::string>& redo_moves, std::size_t ply, VariationSpacing spacing)
{
    std::string text;
    std::size_t p = ply;
    // Even plies are White's. Ply 3 gives number 3 / 2 + 1 = 2 and, as the first move, "2...Nc6";
    // ply 4 then gives "3. Bb5". A Black move is numbered only at the start, where no White move
    // precedes it.
    for (auto it = redo_moves.rbegin(); it != redo_moves.rend(); ++it, ++p) {
        std::size_t number = p / 2 + 1;
        if (spacing == VariationSpacing::Single) {
            if (!text.empty())
                text += ' ';
            if (p % 2 == 0)
                text += fmt::format("{}. {}", number, *it);
            else if (it == redo_moves.rbegin())
                text += fmt::format("{}...{}", number, *it);
            else
                text += *it;
        } else {
            if (p % 2 == 0)
                text += fmt::format("{}. {}", number, *it);
            else if (text.empty())
                text += fmt::format("{}...{}", number, *it);
            else
                text += fmt::format(" {}", *it);
            text += ' ';
        }
    }
    // Drops the blank that BlankAfterEach leaves at the end; an empty list finds no character and
    // gives an empty text.
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

ModeMove make_mode_move(app::AppState& state, std::uint8_t from, std::uint8_t to)
{
    switch (state.mode) {
    case PlayMode::Classroom:
    case PlayMode::Engine:
        return free_move(state, from, to);
    case PlayMode::Training:
        return training_move(state, from, to);
    case PlayMode::Course:
    case PlayMode::Puzzle:
        break;
    }
    return ModeMove::Refused;
}

}
