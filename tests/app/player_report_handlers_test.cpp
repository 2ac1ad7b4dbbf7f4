// The player-report dashboard through the program's update, with both services on a loopback
// server: runs of the downloads in each order of arrival, failures, IDs typed or a new run
// started while a run is under way, closing the dashboard and saving the IDs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <fmt/format.h>
#include "app/boot.h"
#include "app/player_report_handlers.h"
#include "app/settings.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "games/report_dashboard.h"
#include "model/state.h"
#include "net/loopback_server.h"
#include "openings/master_crawl.h"
#include "platform/app_data.h"

namespace {
namespace fs = std::filesystem;
using app::Message;
using app::PlayerReportMessage;
using namespace std::chrono;

// The date has room for one digit after its literal 0, so i % 9 + 1 keeps it between 1 and 9: a
// count of 3 gives 1, 2 and 3 March, and a tenth game would be on the 1st again. The named player
// has White and wins every game.
std::string games_of(std::string_view player, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += fmt::format("[Event \"Rated Blitz game\"]\n[Date \"2025.03.0{}\"]\n[White \"{}\"]\n"
                            "[Black \"rival\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n",
            i % 9 + 1, player);
    return text;
}

// Lichess knows alice and Chess.com knows bob (games in March 2025); anyone else is 404.
struct Services {
    LoopbackServer loopback;
    // The server runs its handler on threads of its own, so the counters change under this lock.
    std::mutex mutex;
    int lichess_requests = 0, chesscom_requests = 0;

    Services()
    {
        // One handler takes every path, and it counts a request before looking it up, so a 404 is
        // counted like an answer with games.
        loopback.server().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                // Both services share one address, so only the path tells them apart; whatever
                // lacks this prefix counts as Chess.com's.
                bool lichess = request.path.starts_with("/api/games/user/");
                ++(lichess ? lichess_requests : chesscom_requests);
                // Bob's games lie under a single month. Of the 12 requests expected for him, 11
                // therefore get 404 and his report still holds 4 games, while "nobody" gets 404
                // for all 12 and the download fails.
                if (request.path == "/api/games/user/alice")
                    response.set_content(games_of("alice", 3), "application/x-chess-pgn");
                else if (request.path == "/pub/player/bob/games/2025/03/pgn")
                    response.set_content(games_of("bob", 4), "application/x-chess-pgn");
                else
                    response.status = 404;
            });
        loopback.start();
    }

    games::ReportServices addresses()
    {
        games::ReportServices s;
        s.lichess_base = s.chesscom_base = loopback.url("");
        // The clock stands still in the month of the served games, so the months asked for do not
        // depend on the day the tests run.
        s.utc_now = [] { return sys_days(2025y / March / 31) + hours(12); };
        s.options.allow_plain_http_for_loopback = true;
        return s;
    }
};

// The dashboard of a fresh program: messages go through update as the view sends them; only
// Generate is handed the loopback addresses. The downloads it starts are kept until the test
// lets them answer.
struct Dashboard {
    // Declared first and so destroyed last: the server outlives the jobs kept in downloads.
    Services services;
    app::AppState state
        = app::initial_state(app::default_settings(), app::default_settings(), true);
    std::vector<app::Task::Job> downloads;

    void send(PlayerReportMessage message)
    {
        // The kind is tested before the message is moved from. Generate goes straight to its
        // handler because update has no parameter for the addresses.
        app::Task task = std::holds_alternative<PlayerReportMessage::GenerateReport>(message.kind)
            ? app::on_player_report(state, std::move(message), services.addresses())
            : app::update(state, Message { Message::PlayerReport { std::move(message) } });
        // A part that is not a job makes std::get throw, so a message that asks for a window
        // action fails the test. A task without parts adds nothing.
        for (auto& part : std::move(task).take_parts())
            downloads.push_back(std::get<app::Task::Job>(std::move(part)));
    }
    void ids(std::string lichess, std::string chesscom)
    {
        send(PlayerReportMessage::LichessIdChanged { std::move(lichess) });
        send(PlayerReportMessage::ChessComIdChanged { std::move(chesscom) });
    }
    // Runs the downloads started so far; their messages, Lichess's first.
    std::vector<Message> answers()
    {
        // The jobs run one after another on the test's own thread, so every request has been
        // answered when this returns. The state has seen none of the messages yet; the test hands
        // them over with deliver, in the order it wants.
        std::vector<Message> out;
        for (auto& job : downloads)
            if (auto message = job.run())
                out.push_back(std::move(*message));
        // Without this, a second call would run the first run's jobs again and mix their messages
        // with the new ones.
        downloads.clear();
        return out;
    }
    // Also checks that an answer, even the last of a run, asks for no further work.
    void deliver(Message message) { EXPECT_TRUE(app::update(state, std::move(message)).is_none()); }
    const games::PlayerReportState& report() const { return state.player_report; }
};

const std::string downloading(games::status_downloading);
const std::string complete(games::status_complete);

TEST(PlayerReportRun, EndsWhenEveryStartedDownloadHasAnswered)
{
    struct Case {
        const char* what;
        std::string lichess_id, chesscom_id;
        bool chesscom_first;
        // Zero also stands for a download that must not be started at all.
        int lichess_requests, chesscom_requests;
        std::string status_between; // after the first answer of two
        std::string final_status;
        bool lichess_report, chesscom_report;
    };
    // U+3000 is the ideographic space, three bytes in UTF-8, so trimming only ASCII blanks would
    // leave an ID and start a download. In the rows with one failure the other service's report
    // must survive it.
    const Case cases[] = {
        { "no IDs", "", "", false, 0, 0, "", std::string(games::status_no_ids), false, false },
        { "only white space", " \t", "\u3000 ", false, 0, 0, "", std::string(games::status_no_ids),
            false, false },
        { "only a Lichess ID", "alice", "", false, 1, 0, "", complete, true, false },
        { "both, Lichess first", "alice", "bob", false, 1, 12, downloading, complete, true, true },
        { "both, Chess.com first", "alice", "bob", true, 1, 12, downloading, complete, true, true },
        { "a failure that answers last", "ghost", "bob", true, 1, 12, downloading,
            "Could not download the games from Lichess.", false, true },
        // A failure that answers first no longer ends the run nor leaves it waiting for ever.
        { "a failure that answers first", "ghost", "bob", false, 1, 12, downloading,
            "Could not download the games from Lichess.", false, true },
        { "only failures", "ghost", "nobody", false, 1, 12, downloading,
            "Could not download the games from Lichess and Chess.com.", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dashboard dashboard;
        dashboard.ids(c.lichess_id, c.chesscom_id);
        dashboard.send(PlayerReportMessage::GenerateReport {});
        std::size_t started = dashboard.downloads.size();
        // Each comparison adds 0 or 1: "both" gives 1 + 1 = 2 downloads, a Lichess ID alone 1 + 0
        // = 1.
        EXPECT_EQ(started, std::size_t(c.lichess_requests > 0) + (c.chesscom_requests > 0));
        // With no download started, no answer would come to end the run, so it must not begin.
        EXPECT_EQ(dashboard.report().analysing, started > 0);

        std::vector<Message> answers = dashboard.answers();
        EXPECT_EQ(dashboard.services.lichess_requests, c.lichess_requests);
        EXPECT_EQ(dashboard.services.chesscom_requests, c.chesscom_requests);
        // Lichess's message comes first in the list, so reversing a pair puts Chess.com's in
        // front.
        if (c.chesscom_first)
            std::reverse(answers.begin(), answers.end());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            // At index 1 one answer has been delivered and the second has not. Rows with fewer
            // than two answers never get here, which is why their status_between stays empty.
            if (i == 1) {
                EXPECT_EQ(dashboard.report().status, c.status_between);
                EXPECT_TRUE(dashboard.report().analysing);
            }
            dashboard.deliver(std::move(answers[i]));
        }
        EXPECT_FALSE(dashboard.report().analysing);
        EXPECT_EQ(dashboard.report().status, c.final_status);
        // A failure is drawn as one, not in the colour of a finished analysis.
        EXPECT_EQ(dashboard.report().status_failed, c.final_status.starts_with("Could not"));
        // ASSERT leaves the test on a mismatch, so the optionals below are not dereferenced while
        // empty.
        ASSERT_EQ(dashboard.report().lichess_report.has_value(), c.lichess_report);
        ASSERT_EQ(dashboard.report().chesscom_report.has_value(), c.chesscom_report);
        if (c.lichess_report) {
            // The two services serve different numbers of games, 3 and 4, so a report stored on
            // the wrong side would show.
            EXPECT_EQ(dashboard.report().lichess_report->total_games, 3u);
        }
        if (c.chesscom_report) {
            EXPECT_EQ(dashboard.report().chesscom_report->total_games, 4u);
        }
    }
}

TEST(PlayerReportRun, AnIdTypedDuringARunChangesNothing)
{
    Dashboard dashboard;
    dashboard.ids("alice", "bob");
    dashboard.send(PlayerReportMessage::GenerateReport {});
    // The jobs exist but have not run. With both fields emptied, a handler that looked at the
    // current IDs to decide what is still awaited would end the run too early or drop the results.
    dashboard.ids("", "");
    auto answers = dashboard.answers();
    ASSERT_EQ(answers.size(), 2u);
    dashboard.deliver(std::move(answers[0]));
    EXPECT_TRUE(dashboard.report().analysing); // Chess.com has not answered yet
    EXPECT_EQ(dashboard.report().status, downloading);
    dashboard.deliver(std::move(answers[1]));
    EXPECT_FALSE(dashboard.report().analysing);
    EXPECT_EQ(dashboard.report().status, complete);
    EXPECT_TRUE(dashboard.report().lichess_report && dashboard.report().chesscom_report);
}

TEST(PlayerReportRun, AResultOfAnEarlierRunIsDropped)
{
    Dashboard dashboard;
    dashboard.ids("alice", "");
    dashboard.send(PlayerReportMessage::GenerateReport {});
    // The download has run, but its message is held back, so for the state the first run is still
    // under way when the second Generate arrives.
    auto first_run = dashboard.answers();
    dashboard.ids("", "bob");
    dashboard.send(PlayerReportMessage::GenerateReport {});
    auto second_run = dashboard.answers();

    ASSERT_EQ(first_run.size(), 1u);
    dashboard.deliver(std::move(first_run[0]));
    // The late answer must neither fill in a report nor count as the one the new run waits for.
    EXPECT_FALSE(dashboard.report().lichess_report);
    EXPECT_TRUE(dashboard.report().analysing);
    ASSERT_EQ(second_run.size(), 1u);
    dashboard.deliver(std::move(second_run[0]));
    EXPECT_FALSE(dashboard.report().analysing);
    EXPECT_EQ(dashboard.report().status, complete);
    EXPECT_FALSE(dashboard.report().lichess_report);
    EXPECT_TRUE(dashboard.report().chesscom_report);
}

TEST(PlayerReportDashboard, ClosingKeepsTheReportsAndLetsTheDownloadsFinish)
{
    Dashboard dashboard;
    EXPECT_TRUE(app::update(dashboard.state, Message { Message::OpenPlayerReport {} }).is_none());
    EXPECT_TRUE(dashboard.state.report_open);
    dashboard.ids("alice", "bob");
    dashboard.send(PlayerReportMessage::GenerateReport {});
    // Sent between starting the downloads and running them, so both answers reach a closed
    // dashboard.
    dashboard.send(PlayerReportMessage::CloseDashboard {});
    EXPECT_FALSE(dashboard.state.report_open);
    for (Message& answer : dashboard.answers())
        dashboard.deliver(std::move(answer));
    EXPECT_TRUE(dashboard.report().lichess_report && dashboard.report().chesscom_report);
    EXPECT_EQ(dashboard.report().status, complete);

    // Opening again must not reset what the finished run left.
    app::update(dashboard.state, Message { Message::OpenPlayerReport {} });
    EXPECT_TRUE(dashboard.report().lichess_report && dashboard.report().chesscom_report);
}

TEST(PlayerReportDashboard, SaveIdsWritesTheFileTheNextStartReads)
{
    fs::path file = platform::app_data_path("player_ids.txt");
    // Removes what an earlier test may have saved, so the text read below comes from this save; a
    // file that does not exist is no error here.
    fs::remove(file);
    Dashboard dashboard;
    dashboard.ids("alice", "bob");
    dashboard.send(PlayerReportMessage::SaveIds {});
    EXPECT_EQ(dashboard.report().status, games::status_ids_saved);
    EXPECT_EQ(app_test::read_file(file), "alice,bob");
    // The next start: the first state, then the data files read after the first frame.
    app::AppState restarted = app::boot(true);
    // The saved IDs reach the new state only through this message, so the checks below cover both
    // the reading and the update.
    app::update(restarted,
        Message { app::read_start_files(restarted.master_explorer->shared_cache_file()) });
    EXPECT_EQ(restarted.player_report.lichess_id, "alice");
    EXPECT_EQ(restarted.player_report.chesscom_id, "bob");

    // A comma would split the file into three parts, and both IDs would be lost at the next
    // start: the IDs are refused and the saved file stays.
    for (auto [lichess, chesscom] :
        { std::pair { "al,ice", "bob" }, std::pair { "alice", "b," } }) {
        SCOPED_TRACE(lichess);
        // The comma is in the Lichess ID the first time and in the Chess.com ID the second, so
        // each field has to be checked.
        dashboard.ids(lichess, chesscom);
        dashboard.send(PlayerReportMessage::SaveIds {});
        EXPECT_EQ(dashboard.report().status, games::status_comma_in_id);
        EXPECT_TRUE(dashboard.report().status_failed);
        EXPECT_EQ(app_test::read_file(file), "alice,bob");
    }
}

TEST(PlayerReportDashboard, AFailedSaveSaysSo)
{
    // A data folder below a plain file cannot be made, not even by root.
    fs::path blocker = app_test::fresh_folder("blocked") / "file";
    app_test::write_file(blocker, "");
    // Copied into a string because setenv may invalidate the pointer getenv returns. The variable
    // must already be set, since a string cannot be made from a null pointer.
    std::string saved = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (blocker / "data").c_str(), 1);
    Dashboard dashboard;
    dashboard.ids("alice", "bob");
    dashboard.send(PlayerReportMessage::SaveIds {});
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    // Only the prefix is compared; the whole status is printed if it does not match.
    EXPECT_TRUE(dashboard.report().status.starts_with("Could not save the IDs: "))
        << dashboard.report().status;
    EXPECT_TRUE(dashboard.report().status_failed);
}

}
