#include "views/shown_board.h"

#include "chess/movegen.h"
#include "model/state.h"

namespace views {

chess::Position game_position(const app::AppState& state)
{
    chess::Position position = state.board.start;
    for (chess::Move move : state.board.moves) {
        // A move that does not fit the position would corrupt it; stop at the last good one.
        if (!chess::legal_moves(position).contains(move))
            break;
        chess::make_move(position, move);
    }
    return position;
}

chess::Position shown_position(const app::AppState& state)
{
    if (state.mode == board::PlayMode::Puzzle)
        return state.puzzle_board;
    return game_position(state);
}

}
