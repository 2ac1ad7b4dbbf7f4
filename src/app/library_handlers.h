// The game library's handlers (library_handlers.cpp): opening a PGN file, pasted text, the saved
// database at start, and loading a chosen game onto the board.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::OpenPgnFile&);
Task on(AppState&, const Message::PgnFileChosen&);
Task on(AppState&, Message::LibraryPgnTextChanged);
Task on(AppState&, const Message::PasteAndAnalyze&);
Task on(AppState&, const Message::LibraryGameSelected&);
Task on(AppState&, const Message::Started&);
Task on(AppState&, Message::GamesLoaded);
Task on(AppState&, Message::LibrarySearchChanged);

}
