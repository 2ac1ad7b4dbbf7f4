// The player-report dashboard: opening and closing it, and its messages, whose downloads go to
// the online services.
#pragma once

#include "app/task.h"
#include "games/report_downloads.h"

namespace app {

Task on(AppState&, const Message::PlayerReport&);
Task on(AppState&, const Message::OpenPlayerReport&);

// The dashboard's message with the services at the given addresses (tests pass loopback
// servers); the handler above passes the real ones.
Task on_player_report(AppState&, PlayerReportMessage, const games::ReportServices&);

}
