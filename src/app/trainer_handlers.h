// The opening trainer's handlers (trainer_handlers.cpp): the book's dialog and picker, a picked
// candidate, the book list's filter and the reset of the trainer's board.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::LoadTrainerBook&);
Task on(AppState&, const Message::TrainerBookFileChosen&);
Task on(AppState&, const Message::CandidateMovePicked&);
Task on(AppState&, const Message::TrainerBookSelected&);
Task on(AppState&, const Message::OpeningFilterChanged&);
Task on(AppState&, const Message::ResetTrainerBoard&);

}
