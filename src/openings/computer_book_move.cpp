// The opening trainer's own move in Course mode: one of the book's candidates, drawn at random.
#include <iostream>
#include <random>
#include "board/game_record.h"
#include "board/move_text.h"
#include "board/sounds.h"
#include "chess/fen.h"
#include "chess/uci.h"
#include "model/state.h"
#include "openings/opening_names.h"

namespace openings {

void make_computer_book_move(app::AppState& state, BookMoveRandom& random)
{
    chess::Color side = state.board.start.side_to_move();
    if (state.board.moves.size() % 2 == 1)
        side = side == chess::Color::White ? chess::Color::Black : chess::Color::White;
    std::cout << "COMPUTER TURN CHECK: side=" << (side == chess::Color::White ? "White" : "Black")
              << ", human=" << int(state.human_side) << '\n';
    if (state.mode != board::PlayMode::Course || state.side_choice == views::SideOption::BothSides
        || static_cast<std::uint8_t>(side) == state.human_side)
        return;

    update_trainer_book_moves(state);
    if (state.trainer_book_moves.empty()) {
        std::cout << "NO BOOK MOVE FOUND\n";
        return;
    }
    // Every candidate is as likely as any other: the weights only order the list.
    std::uniform_int_distribution<std::size_t> pick(0, state.trainer_book_moves.size() - 1);
    const std::string uci = state.trainer_book_moves[pick(random)].uci;

    chess::Position position = board::current_position(state.board);
    // A text without a promotion letter names no promotion, so a pawn's e7e8 is not legal.
    auto move = chess::parse_uci(position, uci, chess::UciForm::Loose);
    if (move
        && board::play_move(
            state, board::describe_move(position, *move, state.lang, uci, state.current_eval))) {
        update_trainer_book_moves(state);
        update_opening_name(state);
        if (state.settings.play_sound && state.audio)
            board::play_sound(*state.audio, board::sound_move);
        std::cout << "COMPUTER PLAYED: " << uci << '\n';
    }
    std::cout << "AFTER COMPUTER MOVE FEN="
              << chess::to_fen(board::current_position(state.board), chess::Counters::Reset)
              << std::endl;
}

void make_computer_book_move(app::AppState& state)
{
    // Seeded once from the system's entropy source.
    static BookMoveRandom random { std::random_device {}() };
    make_computer_book_move(state, random);
}

}
