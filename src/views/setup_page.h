// The page of the position-setup editor: its board with drop zones, the palette of the twelve
// pieces and the eraser, the side to move and the editor's commands.
#pragma once

#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

// The page with the editor's own messages; setup_page_view (screens.h) wraps them for update.
toolkit::Element<app::SetupEditorMessage> setup_page(const app::AppState&);

}
