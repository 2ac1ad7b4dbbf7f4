// The screens that come with the right column, the side panel, the control centre and the
// player report. Until they are built the root view composes these stand-ins.
#include "views/main_view.h"
#include "views/screens.h"

namespace views {

toolkit::Widget player_report_view(const games::PlayerReport&)
{
    // FIXME: the report's own view comes with the player report.
    return toolkit::space(0, 0);
}

}
