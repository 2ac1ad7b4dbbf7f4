// The services of the opening book and explorer that are not built yet; each does nothing.
#include "openings/opening_names.h"

#include "model/state.h"

namespace openings {
void jump_to_move(app::AppState&, std::size_t)
{
    // FIXME: built with the analysis board's move list
}
}
