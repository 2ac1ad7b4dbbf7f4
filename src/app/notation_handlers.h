// The Notation page's handlers (notation_handlers.cpp): the pasted PGN text, the saved and
// appended games and the screenshot of the board.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, Message::PgnInputChanged);
Task on(AppState&, const Message::AnalyzePgnInput&);
Task on(AppState&, Message::ScreenshotTaken);
Task on(AppState&, const Message::ScreenshotFileChosen&);
Task on(AppState&, const Message::SaveGame&);
Task on(AppState&, const Message::SaveGameFileChosen&);
Task on(AppState&, const Message::AppendGame&);
Task on(AppState&, const Message::AppendGameFileChosen&);

}
