// The player-report dashboard's handling: the two IDs, saving them, and a run of the report
// downloads whose results come back as messages.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include "games/report_downloads.h"
#include "model/message.h"
#include "model/player_report.h"
#include "runtime/task.h"

namespace games {

using ReportTask = runtime::Task<app::PlayerReportMessage>;

inline constexpr std::string_view status_downloading
    = "Downloading & Analyzing games... Please wait.";
inline constexpr std::string_view status_no_ids
    = "Please enter at least one Lichess or Chess.com ID.";
inline constexpr std::string_view status_complete = "Analysis Complete!";
inline constexpr std::string_view status_ids_saved = "IDs Saved Successfully!";
inline constexpr std::string_view status_comma_in_id
    = "An ID cannot contain a comma; the IDs were not saved.";

// Handles every dashboard message but CloseDashboard, which the application handles (it changes
// nothing here). Generate starts one download per ID that is not blank; the IDs are saved to
// `ids_file` as "lichess,chesscom".
ReportTask update_player_report(PlayerReportState&, app::PlayerReportMessage, const ReportServices&,
    const std::filesystem::path& ids_file);

// Empty or only white space.
bool is_blank(std::string_view text);

}
