// The puzzle road's handlers (puzzle_handlers.cpp): the search results arriving, stepping
// through the puzzle list, hints and favourites.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::HintRequested&);
Task on(AppState&, const Message::NextPuzzle&);
Task on(AppState&, const Message::PreviousPuzzle&);
Task on(AppState&, const Message::RetryPuzzle&);
Task on(AppState&, const Message::GoToPuzzle&);
Task on(AppState&, const Message::ToggleFavorite&);
Task on(AppState&, Message::SearchResultsLoaded);

}
