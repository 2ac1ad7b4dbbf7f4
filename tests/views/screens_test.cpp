// Which screen the root view shows, and the controls of the update, dashboard and download
// screens.
#include <gtest/gtest.h>

#include <filesystem>
#include "lang/lang.h"
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/root_view.h"
#include "views/window_theme.h"

namespace {

using app::Message;

// Each test gets its own state and harness, drawn in the window's theme for the blue board.
// Nothing updates the state on its own: a message is only returned, and the test must change the
// state and show the root view again.
class Screens : public ::testing::Test {
protected:
    // The macro has to be a string literal, because it is joined to "/data" as the code is
    // compiled.
    void SetUp() override { std::filesystem::current_path(TNK_SOURCE_DIR "/data"); }
    toolkit::testing::Harness<Message> ui { { 1010, 680 },
        views::window_theme(app::BoardTheme::Blue) };
    app::AppState state;
};

// Walks one state through the order of precedence: an offered update covers an open report, the
// report covers the download page, and the main screen appears only when none of them applies.
TEST_F(Screens, TheFirstScreenWhoseConditionHolds)
{
    state.db_present = false;
    ui.show(views::root_view(state));
    EXPECT_TRUE(ui.has_text(app::translate(state.lang, "download_btn")));

    state.report_open = true; // shown even without the puzzle file
    ui.show(views::root_view(state));
    EXPECT_TRUE(ui.has_text("Enter Lichess ID"));

    // The report is still open and the database still absent, so this shows that the update wins
    // over both.
    state.update_info = app::VersionInfo { "3.2.0", true, "https://example.org/get" };
    ui.show(views::root_view(state));
    EXPECT_TRUE(ui.has_text("Version 3.2.0 is now available for download."));
    EXPECT_FALSE(ui.has_text("Enter Lichess ID"));

    // All three conditions have to be undone, since any one left standing would keep the main
    // screen hidden.
    state.update_info.reset();
    state.report_open = false;
    state.db_present = true;
    ui.show(views::root_view(state));
    EXPECT_TRUE(ui.has_text("Classroom")); // the main screen's mode bar
}

TEST_F(Screens, UpdatePageOpensTheLinkAndCanWaitUnlessForced)
{
    // The second value is `force_update`; false is what puts the "Later" button on the page.
    state.update_info = app::VersionInfo { "3.2.0", false, "https://example.org/get" };
    ui.show(views::root_view(state));
    auto sent = ui.click(ui.find_text("Download Update Now"));
    ASSERT_EQ(sent.size(), 1u);
    auto* open = std::get_if<Message::OpenUrl>(&sent[0].kind);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->url, "https://example.org/get");

    sent = ui.click(ui.find_text("Later"));
    ASSERT_EQ(sent.size(), 1u);
    // Putting the update off has no message of its own. The button sends the same answer as a
    // version check, naming the running version as the latest.
    auto* answer = std::get_if<Message::VersionChecked>(&sent[0].kind);
    ASSERT_TRUE(answer && answer->info);
    EXPECT_EQ(answer->info->latest_version, app::program_version); // not newer: clears the offer

    state.update_info->force_update = true;
    ui.show(views::root_view(state));
    EXPECT_FALSE(ui.has_text("Later"));
}

TEST_F(Screens, DownloadPageOffersARetryAfterAFailure)
{
    state.downloading = true;
    state.download_status = "12%";
    ui.show(views::root_view(state));
    EXPECT_TRUE(ui.has_text("12%"));
    // While the download runs, the button stays in place under another label but sends nothing, so
    // a second download cannot be started from it.
    EXPECT_TRUE(ui.click(ui.find_text(app::translate(state.lang, "downloading"))).empty());

    // The failure text arrives in the same field as the progress. Once `downloading` is false the
    // button has its first label back and works as the retry.
    state.downloading = false;
    state.download_status = "Download failed: timeout";
    ui.show(views::root_view(state));
    EXPECT_TRUE(ui.has_text("Download failed: timeout"));
    auto sent = ui.click(ui.find_text(app::translate(state.lang, "download_btn")));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::DownloadDatabase>(sent[0].kind));
}

TEST_F(Screens, DashboardControls)
{
    state.report_open = true;
    // A running analysis disables only its own button; saving the ids must still work, as the next
    // click shows.
    state.player_report.analysing = true;
    ui.show(views::root_view(state));
    EXPECT_TRUE(ui.click(ui.find_text("\u23F3 Analyzing Data...")).empty());
    auto sent = ui.click(ui.find_text("\U0001F4BE Save IDs"));
    ASSERT_EQ(sent.size(), 1u);
    auto* report = std::get_if<Message::PlayerReport>(&sent[0].kind);
    ASSERT_TRUE(report);
    EXPECT_TRUE(std::holds_alternative<app::PlayerReportMessage::SaveIds>(report->message.kind));

    sent = ui.type(ui.find_text("Enter Lichess ID"), "magnus");
    // Typing may send more than one message, so the last is taken as the one with the full text.
    // This check must come first, because `back` on an empty list is undefined.
    ASSERT_FALSE(sent.empty());
    report = std::get_if<Message::PlayerReport>(&sent.back().kind);
    ASSERT_TRUE(report);
    auto* changed = std::get_if<app::PlayerReportMessage::LichessIdChanged>(&report->message.kind);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->text, "magnus");
}

TEST_F(Screens, PuzzleNavigationFlags)
{
    auto nav = views::puzzle_navigation(state);
    EXPECT_FALSE(nav.has_previous || nav.has_next || nav.is_favourite || nav.restore_available);

    // A lone puzzle has no neighbour on either side. With three, index 1 has both, and index 2,
    // the last, has none after it.
    state.puzzles.push_back({});
    nav = views::puzzle_navigation(state);
    EXPECT_FALSE(nav.has_previous || nav.has_next);
    state.puzzles.push_back({});
    state.puzzles.push_back({});
    state.puzzle_index = 1;
    nav = views::puzzle_navigation(state);
    EXPECT_TRUE(nav.has_previous && nav.has_next);
    state.puzzle_index = 2;
    EXPECT_FALSE(views::puzzle_navigation(state).has_next);

    state.english_san_moves = { "e4", "e5" };
    state.main_game_backup = app::GameBackup {};
    state.main_game_backup->english_san_moves = { "e4", "e5" };
    // A backup alone is not enough: with the same moves as the current game there is nothing to
    // restore. Once it holds one move more, the offer appears.
    EXPECT_FALSE(views::puzzle_navigation(state).restore_available);
    state.main_game_backup->english_san_moves.push_back("Nf3");
    EXPECT_TRUE(views::puzzle_navigation(state).restore_available);
}

}
