// The side panel's handlers (panel_handlers.cpp): the search and settings tabs, the settings
// record's arrival, the settings tab's dialog answers, the puzzle-database download and links.
#pragma once

#include "app/task.h"

namespace app {

Task on(AppState&, const Message::SearchTab&);
Task on(AppState&, const Message::SettingsTab&);
Task on(AppState&, Message::PuzzleNumberChanged);
Task on(AppState&, Message::SettingsSaved);
Task on(AppState&, const Message::EnginePathChosen&);
Task on(AppState&, const Message::PgnDatabaseChosen&);
Task on(AppState&, const Message::DownloadDatabase&);
Task on(AppState&, const Message::DownloadRequested&);
Task on(AppState&, const Message::DownloadFinished&);
Task on(AppState&, Message::DownloadProgress);
Task on(AppState&, Message::DownloadStatusChanged);
Task on(AppState&, const Message::BookDownloadFinished&);
Task on(AppState&, const Message::OpenUrl&);

}
