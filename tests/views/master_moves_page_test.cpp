// The Reference DB page: the shares read back from each row's text, the bar's widths, the
// explorer switch's label and year, the texts of an empty page, and what a click sends.
#include <gtest/gtest.h>

#include "model/state.h"
#include "toolkit/testing.h"
#include "views/master_moves_page.h"
#include "views/window_theme.h"

namespace {

using app::Message;
using namespace std::chrono_literals;

// 2026-12-31 23:59:59 UTC.
const std::chrono::system_clock::time_point new_years_eve
    = std::chrono::system_clock::from_time_t(1798761599);

// Each width is the share times 2.4, so 240 stands for 100%, raised where needed to a floor of 32
// for win and loss and 22 for draw. A share of 12.5 gives 30 and is raised to 32. The floors can
// push the sum past 240: 5, 2 and 93 give 32 + 22 + 223.2 = 277.2.
TEST(MasterMovesBar, SharesAndWidthsFromTheRowText)
{
    // A share that is absent or not a number reads as 0, while a doubled colon before the number
    // is tolerated.
    struct Case {
        const char* text;
        float win, draw, loss;
        views::BarWidths widths;
    } cases[] = {
        { "W:50% D:30% L:20%", 50, 30, 20, { 120, 72, 48 } },
        { "W:5% D:2% L:93%", 5, 2, 93, { 32, 22, 223.2f } }, // the minimum widths
        { "W:60% L:40%", 60, 0, 40, { 144, 22, 96 } }, // no D: a draw share of 0
        { "W::12.5% D:abc% L:0%", 12.5f, 0, 0, { 32, 22, 32 } },
        { "", 0, 0, 0, { 32, 22, 32 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(views::read_share(c.text, 'W'), c.win);
        EXPECT_FLOAT_EQ(views::read_share(c.text, 'D'), c.draw);
        EXPECT_FLOAT_EQ(views::read_share(c.text, 'L'), c.loss);
        // The widths come from the expected shares, not the parsed ones, so a reading error is not
        // reported a second time as a width error.
        views::BarWidths widths = views::bar_widths(c.win, c.draw, c.loss);
        EXPECT_FLOAT_EQ(widths.win, c.widths.win);
        EXPECT_FLOAT_EQ(widths.draw, c.widths.draw);
        EXPECT_FLOAT_EQ(widths.loss, c.widths.loss);
    }
}

TEST(MasterMovesToggle, FollowsTheSwitchAndTheUtcYear)
{
    // One second separates the two times, which puts the year change exactly at midnight UTC. A
    // conversion through local time would miss one of the two years in most time zones.
    EXPECT_EQ(views::utc_year(new_years_eve), 2026);
    EXPECT_EQ(views::utc_year(new_years_eve + 1s), 2027);
    EXPECT_EQ(views::explorer_toggle_label(true, 2026), "🌐 Mega Database 2026");
    EXPECT_EQ(views::explorer_toggle_label(false, 2027), "Mega Database 2027");
}

class MasterMovesPage : public ::testing::Test {
protected:
    toolkit::testing::Harness<Message> ui { { 520, 900 },
        views::window_theme(app::BoardTheme::Blue) };
    // Builds the page anew from the given state. The clock is a parameter, so the year in the
    // switch's label does not depend on the day the test runs.
    void show(const app::AppState& state, std::chrono::system_clock::time_point now = new_years_eve)
    {
        ui.show(views::master_moves_page(state, now));
    }
};

TEST_F(MasterMovesPage, EmptyPageAndItsHeader)
{
    app::AppState state;
    state.opening_label = "Starting Position";
    show(state);
    EXPECT_TRUE(ui.has_text("No evaluations loaded in active context."));
    EXPECT_TRUE(ui.has_text("No matches tracked in active memory buffers."));
    EXPECT_FALSE(ui.has_text("📖 Starting Position"));
    for (const char* text : { "Move", "Games", "Win-Draw-Loss",
             "Historical Match Database (Click to Analyze):", "🌐 Mega Database 2026" })
        EXPECT_TRUE(ui.has_text(text)) << text;

    // A named opening gets the book header that "Starting Position" did not.
    state.opening_label = "Sicilian Defense";
    state.master_moves_enabled = false;
    show(state, new_years_eve + 1s);
    EXPECT_TRUE(ui.has_text("📖 Sicilian Defense"));
    EXPECT_TRUE(ui.has_text("Mega Database 2027"));
    // The click only reports what it sends; the test's own state stays as it was.
    auto sent = ui.click(ui.find_text("Mega Database 2027"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::ToggleMasterMoves>(sent[0].kind));
}

TEST_F(MasterMovesPage, RowsShowTheirBarsAndClicksPlayOrLoad)
{
    app::AppState state;
    state.master_move_rows
        = { { "e4", 1200, "W:50% D:30% L:20%" }, { "d4", 7, "W:5% D:2% L:93%" } };
    state.master_game_rows = { { "🌍 MASTER: A vs B (1-0) [2019]", openings::master_game_offset },
        { "🌍 MASTER: C vs D (0-1) [0]", openings::master_game_offset + 1 } };
    show(state);
    EXPECT_TRUE(ui.has_text("1200"));
    EXPECT_FALSE(ui.has_text("No evaluations loaded in active context."));
    EXPECT_FALSE(ui.has_text("No matches tracked in active memory buffers."));
    const struct {
        const char* label;
        float width;
    } segments[] = { { "W:50%", 120 }, { "D:30%", 72 }, { "L:20%", 48 }, { "W:5%", 32 },
        { "D:2%", 22 }, { "L:93%", 223.2f } };
    // The row text is split into three labels, and the width is measured on the container around
    // each one. The half-unit tolerance leaves room for layout rounding.
    for (const auto& segment : segments) {
        const auto& box = ui.enclosing(ui.find_text(segment.label), toolkit::Kind::Container);
        EXPECT_NEAR(ui.rect(box).w, segment.width, 0.5f) << segment.label;
    }

    auto played = ui.click(ui.find_text("d4"));
    ASSERT_EQ(played.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<Message::PlayMove>(played[0].kind));
    EXPECT_EQ(std::get<Message::PlayMove>(played[0].kind).san, "d4");

    // The second game is clicked, so a handler that sent the first row, or a bare list position
    // without the offset, would fail.
    auto picked = ui.click(ui.find_text("🌍 MASTER: C vs D (0-1) [0]"));
    ASSERT_EQ(picked.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<Message::LibraryGameSelected>(picked[0].kind));
    EXPECT_EQ(std::get<Message::LibraryGameSelected>(picked[0].kind).row,
        openings::master_game_offset + 1);
}

}
