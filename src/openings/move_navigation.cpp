// Stepping through the board's game from the move list.
#include "openings/opening_names.h"

#include "board/game_record.h"
#include "model/message.h"
#include "model/state.h"

namespace openings {

void jump_to_move(app::AppState& state, std::size_t moves)
{
    if (moves == state.san_moves.size())
        return;
    board::jump_to(state, moves);
    update_opening_name(state);
    if (state.mode == board::PlayMode::Course)
        update_trainer_book_moves(state);
}
}
