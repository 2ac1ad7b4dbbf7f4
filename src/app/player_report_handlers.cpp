#include "app/player_report_handlers.h"

#include "games/report_dashboard.h"
#include "model/state.h"
#include "platform/app_data.h"

namespace app {

Task on(AppState& state, const Message::PlayerReport& message)
{
    static const games::ReportServices services;
    return on_player_report(state, message.message, services);
}

Task on(AppState& state, const Message::OpenPlayerReport&)
{
    state.report_open = true;
    return Task::none();
}

Task on_player_report(
    AppState& state, PlayerReportMessage message, const games::ReportServices& services)
{
    // Closing only hides the dashboard: running downloads go on and their reports are kept.
    if (std::holds_alternative<PlayerReportMessage::CloseDashboard>(message.kind)) {
        state.report_open = false;
        return Task::none();
    }
    // Finding the data folder creates it, so only saving asks for it, not every keystroke.
    std::filesystem::path ids_file;
    if (std::holds_alternative<PlayerReportMessage::SaveIds>(message.kind))
        ids_file = platform::app_data_path("player_ids.txt");
    return games::update_player_report(state.player_report, std::move(message), services, ids_file)
        .map([](PlayerReportMessage inner) {
            return Message { Message::PlayerReport { std::move(inner) } };
        });
}

}
