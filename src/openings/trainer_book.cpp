// The opening trainer's candidate list in the application state.
#include "openings/opening_names.h"

#include <iostream>
#include "model/state.h"
#include "openings/polyglot_book.h"

namespace openings {

void update_trainer_book_moves(app::AppState& state)
{
    chess::Position position = state.board.start;
    for (chess::Move move : state.board.moves)
        chess::make_move(position, move);
    refresh_trainer_moves(
        state.trainer_book_path, state.trainer_book_moves, position, "repertoire.enc", std::cout);
}

}
