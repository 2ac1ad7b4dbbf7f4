// The board's handlers (board_handlers.cpp): square clicks and drops, the play modes, taking
// back, replaying and picking moves, the user's arrows, the side picker and the display switches.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::SquareClicked&);
Task on(AppState&, const Message::PieceDropped&);
Task on(AppState&, const Message::DropZonesFound&);
Task on(AppState&, const Message::ModeSelected&);
Task on(AppState&, const Message::PanelTabSelected&);
Task on(AppState&, const Message::TakebackMove&);
Task on(AppState&, const Message::RedoMove&);
Task on(AppState&, const Message::NewGame&);
Task on(AppState&, const Message::HumanSideSet&);
Task on(AppState&, const Message::JumpToMove&);
Task on(AppState&, const Message::PlayMove&);
Task on(AppState&, const Message::ArrowDragStarted&);
Task on(AppState&, const Message::ArrowDragMoved&);
Task on(AppState&, const Message::ArrowDragEnded&);
Task on(AppState&, const Message::ClearArrows&);
Task on(AppState&, const Message::SideSelected&);
Task on(AppState&, const Message::OpponentReplyDue&);
Task on(AppState&, const Message::EvalBarToggled&);
Task on(AppState&, const Message::EngineHintsToggled&);
Task on(AppState&, const Message::TrainingArrowsToggled&);
Task on(AppState&, const Message::CourseArrowsToggled&);
Task on(AppState&, const Message::ToggleRightPanel&);
Task on(AppState&, const Message::ToggleReviewDetails&);

}
