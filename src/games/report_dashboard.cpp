/*
 * Turns each dashboard message into a change of the shared PlayerReportState and, when a report is
 * asked for, into download tasks. The dispatcher hands a report request to generate, which resets
 * the state, takes a new generation number and returns one task per ID in use. Each task's result
 * comes back as another message carrying that number, and arrived stores it and closes the run
 * once nothing more is awaited. The awaited flags and the generation therefore have to be set
 * before the tasks are returned.
 */
#include "games/report_dashboard.h"

#include <fmt/format.h>
#include <type_traits>
#include "base/files.h"
#include "base/utf8.h"

namespace games {
namespace {
    using M = app::PlayerReportMessage;

    // Takes whole code points, so UTF-8 text must be decoded first: the ideographic space U+3000
    // is three bytes there, none of which would match alone.
    bool is_white_space(char32_t c)
    {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
            || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
            || c == 0x205F || c == 0x3000;
    }

    // The final status of a run: complete, or the services whose download failed. A user the
    // service does not know answers 404, which must not read as a finished analysis.
    std::string final_status(const PlayerReportState& state)
    {
        // The test for both has to come first, or a double failure would be reported as a failure
        // of Lichess alone.
        if (state.lichess_failed && state.chesscom_failed)
            return "Could not download the games from Lichess and Chess.com.";
        if (state.lichess_failed)
            return "Could not download the games from Lichess.";
        if (state.chesscom_failed)
            return "Could not download the games from Chess.com.";
        return std::string(status_complete);
    }

    ReportTask generate(PlayerReportState& state, const ReportServices& services)
    {
        state.analysing = true;
        state.status = std::string(status_downloading);
        state.status_failed = false;
        state.lichess_report.reset();
        state.chesscom_report.reset();
        state.lichess_failed = state.chesscom_failed = false;
        // A repeated request makes the earlier run stale: if run 4 is still downloading, this
        // becomes 5 and the answers stamped 4 no longer match. The number rises before the blank
        // test, so a request with two blank IDs also discards a run in progress.
        std::uint64_t generation = ++state.generation;
        // These flags decide both which downloads start and when the run ends. A blank ID is never
        // awaited, so its failed flag stays false and cannot spoil the final status.
        state.lichess_awaited = !is_blank(state.lichess_id);
        state.chesscom_awaited = !is_blank(state.chesscom_id);
        if (!state.lichess_awaited && !state.chesscom_awaited) {
            state.analysing = false;
            state.status = std::string(status_no_ids);
            return ReportTask::none();
        }
        std::vector<ReportTask> tasks;
        // The IDs go out as typed, blanks and all; only the blank test ignores them.
        if (state.lichess_awaited)
            tasks.push_back(ReportTask::perform(
                [user = state.lichess_id, services] {
                    // Works on captured copies of the ID and the services, so editing the ID
                    // during the download does not affect this request.
                    return fetch_lichess_report_games(user, services);
                },
                [generation](std::optional<PlayerReport> report) {
                    // The number was captured when the run started; reading state.generation here
                    // instead would make every late answer look current.
                    return M { M::LichessReportReady { std::move(report), generation } };
                }));
        if (state.chesscom_awaited)
            tasks.push_back(ReportTask::perform(
                [user = state.chesscom_id, services] {
                    return fetch_chesscom_report_games(user, services);
                },
                [generation](std::optional<PlayerReport> report) {
                    return M { M::ChessComReportReady { std::move(report), generation } };
                }));
        return ReportTask::batch(std::move(tasks));
    }

    // One service's answer. The run ends when every download it started has answered, whatever
    // the answers; a result of an earlier run is dropped.
    void arrived(PlayerReportState& state, std::uint64_t generation,
        std::optional<PlayerReport> report, bool PlayerReportState::*awaited,
        std::optional<PlayerReport> PlayerReportState::*slot, bool PlayerReportState::*failed,
        bool PlayerReportState::*other_awaited)
    {
        // The awaited test also drops a second answer for the same service within one run.
        if (generation != state.generation || !(state.*awaited))
            return;
        state.*awaited = false;
        // An empty report means failure and leaves this service's slot empty. The other slot is
        // not touched, so one good report survives the other's failure.
        state.*failed = !report;
        state.*slot = std::move(report);
        // With two IDs the first answer stops here, and the downloading status stays until the
        // second arrives. With one ID the other flag was false from the start, so the first answer
        // already ends the run.
        if (state.*other_awaited)
            return;
        state.analysing = false;
        state.status = final_status(state);
        state.status_failed = state.lichess_failed || state.chesscom_failed;
    }

    // Every way out sets both the status and its failure flag, so no flag from an earlier message
    // lingers beside a new text. Blank IDs are accepted: a lone Lichess ID "anna" is stored as
    // "anna,".
    void save_ids(PlayerReportState& state, const std::filesystem::path& ids_file)
    {
        // The file holds "lichess,chesscom" and is split at every comma when read, so an ID with
        // a comma would lose both IDs at the next start.
        if (state.lichess_id.find(',') != std::string::npos
            || state.chesscom_id.find(',') != std::string::npos) {
            state.status = std::string(status_comma_in_id);
            state.status_failed = true;
            return;
        }
        auto written = base::write_file_atomically(
            ids_file, fmt::format("{},{}", state.lichess_id, state.chesscom_id));
        if (!written) {
            state.status = fmt::format("Could not save the IDs: {}", written.error().message);
            state.status_failed = true;
            return;
        }
        state.status = std::string(status_ids_saved);
        state.status_failed = false;
    }
}

bool is_blank(std::string_view text)
{
    for (char32_t c : base::decode_utf8(text))
        if (!is_white_space(c))
            return false;
    return true;
}

// The message is taken by value so that its texts and reports can be moved into the state. Only a
// report request can return work to run; the other kinds are finished on return and yield an empty
// task.
ReportTask update_player_report(PlayerReportState& state, app::PlayerReportMessage message,
    const ReportServices& services, const std::filesystem::path& ids_file)
{
    return std::visit(
        [&](auto&& m) -> ReportTask {
            using T = std::decay_t<decltype(m)>;
            // The chain is resolved at compile time for each message kind, and its last branch is
            // a static_assert, so a new kind without a branch here does not compile.
            if constexpr (std::is_same_v<T, M::LichessIdChanged>)
                state.lichess_id = std::move(m.text);
            else if constexpr (std::is_same_v<T, M::ChessComIdChanged>)
                state.chesscom_id = std::move(m.text);
            else if constexpr (std::is_same_v<T, M::StatusChanged>) {
                state.status = std::move(m.text);
                state.status_failed = false;
            } else if constexpr (std::is_same_v<T, M::SaveIds>)
                save_ids(state, ids_file);
            else if constexpr (std::is_same_v<T, M::GenerateReport>)
                return generate(state, services);
            else if constexpr (std::is_same_v<T, M::LichessReportReady>)
                arrived(state, m.generation, std::move(m.report),
                    &PlayerReportState::lichess_awaited, &PlayerReportState::lichess_report,
                    &PlayerReportState::lichess_failed, &PlayerReportState::chesscom_awaited);
            else if constexpr (std::is_same_v<T, M::ChessComReportReady>)
                arrived(state, m.generation, std::move(m.report),
                    &PlayerReportState::chesscom_awaited, &PlayerReportState::chesscom_report,
                    &PlayerReportState::chesscom_failed, &PlayerReportState::lichess_awaited);
            else
                static_assert(std::is_same_v<T, M::CloseDashboard>);
            return ReportTask::none();
        },
        std::move(message.kind));
}

}
