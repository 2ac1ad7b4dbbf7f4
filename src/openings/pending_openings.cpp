// Services of the opening book and explorer that the application core and the board call,
// declared in their own headers. Each is built with its part of that subsystem, which then takes its definition out
// of this file; until then it does nothing.
#include "openings/opening_names.h"

#include "app/message.h"
#include "app/state.h"

namespace openings {
void update_opening_name(app::AppState&)
{
    // FIXME: built with the opening names
}

runtime::Task<app::Message> find_opening_name(app::AppState&)
{
    // FIXME: built with the opening names
    return runtime::Task<app::Message>::none();
}

void make_computer_book_move(app::AppState&)
{
    // FIXME: built with the opening trainer
}

void jump_to_move(app::AppState&, std::size_t)
{
    // FIXME: built with the analysis board's move list
}
}
