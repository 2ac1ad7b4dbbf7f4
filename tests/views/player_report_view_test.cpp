// The player report's page in the headless context: its texts and colours for an empty and a
// full report, the bars of the monthly chart and its sideways scrolling, and the emoji the
// font atlas must hold for it.
#include "views/player_report_view.h"

#include <algorithm>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include "model/message.h"
#include "toolkit/emoji.h"
#include "toolkit/fonts.h"
#include "toolkit/testing.h"

namespace {
using games::PlayerReport;
using toolkit::Color;
using toolkit::Kind;
using toolkit::Node;
namespace c = views::report_colors;

// Calls the formatting functions directly, with no page drawn, so a failure here points to a wrong
// text, colour or height and not to the layout.
TEST(ReportFormats, PrintFiguresDatesAndMonths)
{
    // A new report has both dates empty. The period needs the two of them; one alone still reads
    // Unknown. When both are there, the dots become dashes.
    PlayerReport report;
    EXPECT_EQ(views::report_period(report), "\U0001F4C5 Period: Unknown");
    report.first_date = "2024.01.05";
    EXPECT_EQ(views::report_period(report), "\U0001F4C5 Period: Unknown"); // no last date
    report.last_date = "2024.06.30";
    EXPECT_EQ(views::report_period(report), "\U0001F4C5 Period: 2024-01-05 to 2024-06-30");

    // A year and a two-digit month turn into month/short year, as "2024.05" into "05/24". Anything
    // else, such as a one-digit month or an empty string, comes back unchanged.
    const std::pair<const char*, const char*> months[] = {
        { "2024.05", "05/24" },
        { "1999.12", "12/99" },
        { "2024.1", "2024.1" },
        { "", "" },
    };
    for (auto [month, label] : months)
        EXPECT_EQ(views::month_label(month), label) << month;

    // The colour is decided on the unrounded rate and needs strictly more than 50. The float
    // nearest to 50.05 is about 50.049999, so one decimal prints 50.0 while the colour is already
    // green. A rate of 0 is orange like 50: there is no third colour for low rates.
    const struct {
        float percentage;
        const char* one_decimal;
        const char* whole;
        Color color;
    } rates[] = {
        { 66.7f, "66.7%", "67%", c::win_green },
        { 200.f / 3, "66.7%", "67%", c::win_green },
        { 50.f, "50.0%", "50%", c::orange },
        { 0.f, "0.0%", "0%", c::orange },
        { 50.05f, "50.0%", "50%", c::win_green }, // above 50 though it prints as 50.0
        { 100.f, "100.0%", "100%", c::win_green },
    };
    for (const auto& rate : rates) {
        // Adds the rate to any failure message below, since the loop body is the same for every
        // row.
        SCOPED_TRACE(rate.percentage);
        EXPECT_EQ(views::percent_text(rate.percentage, 1), rate.one_decimal);
        EXPECT_EQ(views::percent_text(rate.percentage, 0), rate.whole);
        EXPECT_EQ(views::win_rate_color(rate.percentage), rate.color);
    }

    // With no games the percentage must be 0, not the result of dividing by zero. With 2 wins in 3
    // games it is 66.67, printed as 66.7%.
    PlayerReport counted;
    EXPECT_EQ(views::win_percentage(counted), 0.f); // no games
    counted.total_games = 3, counted.wins = 2;
    EXPECT_EQ(views::percent_text(views::win_percentage(counted), 1), "66.7%");

    // The sign tells wins from losses and the figure shows the size: -3 gives "L3". The smallest
    // 32-bit value has no positive counterpart in 32 bits, so the size has to be worked out in a
    // wider or unsigned type to print 2147483648.
    const std::pair<std::int32_t, views::ShownFigure> streaks[] = {
        { 4, { "W4", c::win_green } },
        { -3, { "L3", c::loss_red } },
        { 0, { "-", c::black } },
        { INT32_MIN, { "L2147483648", c::loss_red } },
    };
    for (const auto& [streak, shown] : streaks)
        EXPECT_EQ(views::current_streak_figure(streak), shown) << streak;

    // A bar is as many units high as its percentage, but never less than 2, so a month at 0% still
    // has a visible bar.
    EXPECT_EQ(views::bar_height(0), 2.f);
    EXPECT_EQ(views::bar_height(1.5f), 2.f);
    EXPECT_EQ(views::bar_height(66.7f), 66.7f);
}

// Every text node in tree order.
void collect_texts(const Node& node, std::vector<const Node*>& out)
{
    // The node goes in before its children, which gives the order `expect_in_order` relies on.
    if (node.kind == Kind::Text)
        out.push_back(&node);
    for (const Node& child : node.children)
        collect_texts(child, out);
}

// The pointers lead into the tree under `root`, so that tree must stay alive and unchanged for as
// long as the list is used.
std::vector<const Node*> texts_of(const Node& root)
{
    std::vector<const Node*> out;
    collect_texts(root, out);
    return out;
}

// The expected texts appear in this order (others may come between them).
void expect_in_order(
    const std::vector<const Node*>& texts, const std::vector<std::string>& expected)
{
    // The search resumes just after the last match, so a text listed twice needs two separate
    // nodes: the two "Not enough data" entries cannot both be met by the same one.
    auto at = texts.begin();
    for (const std::string& text : expected) {
        at = std::find_if(at, texts.end(), [&](const Node* n) { return n->text == text; });
        // Stops before `++at` can step past the end. A fatal assertion only returns from this
        // helper, not from the calling test, whose later checks still run.
        ASSERT_NE(at, texts.end()) << "missing or out of order: " << text;
        ++at;
    }
}

class PlayerReportView : public ::testing::Test {
protected:
    toolkit::testing::Harness<app::Message> ui { { 1010, 1400 } };

    void show(const PlayerReport& report)
    {
        // The page is built without a message type of its own and is converted here to the element
        // type the harness shows.
        ui.show(toolkit::Element<app::Message>(views::player_report_view(report)));
    }
    // The value under a tile's label: the tile's second text.
    const Node& value_of(const std::string& label, std::size_t which = 0)
    {
        // `which` picks among equal labels, counting from 0 in the order found. Both `at` calls
        // throw when the label or the value is absent, so a changed tile layout fails the test
        // instead of reading past the end.
        const Node& found = *ui.find_all_text(label).at(which);
        const Node& column = *found.parent;
        return column.children.at(1);
    }
};

TEST_F(PlayerReportView, AReportOfZerosShowsZerosEverywhere)
{
    // Only the source and the advice are set. Everything else stays at its defaults, so this also
    // pins down that a new report starts from zeros.
    PlayerReport zeros;
    zeros.source = "Chess.com";
    zeros.advice = "Solid performance!";
    show(zeros);
    expect_in_order(texts_of(ui.root()),
        { "\U0001F3C6 Chess.com Performance Report", "\U0001F4C5 Period: Unknown",
            "\U0001F4C8 General Performance", "Games", "0", "Win %", "0.0%",
            "\u23F1 Time Controls Form", "\u26A1 Blitz", "\u23F1 Rapid", "\U0001F680 Bullet",
            "\u265F\uFE0F Color & Form", "\u26AA White", "\u26AB Black", "\U0001F525 Streaks",
            "Curr", "-", "Max", "W0", "\U0001F9E0 Deep Phase Analysis", "\u23F1 Overall Phases",
            "Open", "0W", "0L", "\U0001F94A Opponent & Rating", "vs High", "Opp ELO", "Est TPR",
            "\u26AA White Phases", "\u26AB Black Phases", "\U0001F31F Best Opening",
            "Not enough data", "Recommendation: Play this more often!",
            "\u26A0\uFE0F Needs Improvement", "Not enough data",
            "Action: Review lines or switch defense.",
            "\U0001F4A1 Master Coach Advice:", "\U0001F9E0 Overall Assessment: Solid performance!",
            "\U0001F4CA Monthly Win Rate Trend", " White Win %", " Black Win %",
            " (g = Games Played)", "No date data available to plot graph." });
    // Zero is not treated as a loss: the 0% rate takes the orange of rates up to 50, and a streak
    // of 0 is a black dash.
    EXPECT_EQ(value_of("Win %").color, c::orange);
    EXPECT_EQ(value_of("Curr").color, c::black);
    EXPECT_EQ(value_of("Games").color, c::black);
}

// Returned by value, so each test can alter its own copy. The figures are chosen for display and
// need not add up: a losing streak of 3 stands beside a total of 1 loss.
PlayerReport full_report()
{
    PlayerReport r;
    r.source = "Lichess";
    r.first_date = "2024.01.05";
    r.last_date = "2024.06.30";
    r.best_opening = "Sicilian Defense (67% Win)";
    r.worst_opening = "French Defense (13% Win)";
    r.opening_insights
        = { "Your Sicilian Defense is deadly!", "Struggling against French Defense." };
    r.advice = "Practice your Endgame skills.";
    r.total_games = 3, r.wins = 2, r.losses = 1;
    r.white_wins = 2, r.black_losses = 1;
    r.blitz = { 2, 1, 0 };
    r.vs_higher = { 1, 1, 0 };
    r.avg_opponent_rating = 1550;
    r.performance_rating = 1683;
    r.longest_win_streak = 2;
    r.current_streak = -3;
    // Each row holds the month, White's games and rate, then Black's rate and games. The second
    // row therefore shows as 67%, 3g, 25%, 4g. January has no White games, which exercises the
    // lowest bar height.
    r.monthly_trend = { { "2024.01", 0, 0, 100, 2 }, { "2024.02", 3, 66.7f, 25, 4 } };
    return r;
}

TEST_F(PlayerReportView, AFullReportShowsItsFiguresInTheirColours)
{
    show(full_report());
    // A tile gives its label, then its value. In the chart each bar's percentage comes before its
    // games count, White before Black, and the month's label last. The tile prints one decimal
    // (66.7%), the chart none (67%).
    expect_in_order(texts_of(ui.root()),
        { "\U0001F3C6 Lichess Performance Report", "\U0001F4C5 Period: 2024-01-05 to 2024-06-30",
            "Games", "3", "Wins", "2", "Losses", "1", "Draws", "0", "Win %", "66.7%", "L3", "W2",
            "vs High", "1W", "1L", "1550", "1683", "Sicilian Defense (67% Win)",
            "French Defense (13% Win)", "\U0001F539", "Your Sicilian Defense is deadly!",
            "\U0001F539", "Struggling against French Defense.",
            "\U0001F9E0 Overall Assessment: Practice your Endgame skills.", "0%", "0g", "100%",
            "2g", "01/24", "67%", "3g", "25%", "4g", "02/24" });
    EXPECT_EQ(value_of("Win %").color, c::win_green);
    EXPECT_EQ(value_of("Wins").color, c::win_green);
    EXPECT_EQ(value_of("Losses").color, c::loss_red);
    EXPECT_EQ(value_of("Draws").color, c::grey_40);
    EXPECT_EQ(value_of("Curr").color, c::loss_red);
    EXPECT_EQ(value_of("Est TPR").color, c::purple);

    // Each bar stands between its percentage and its games count: 2 high for no White games,
    // as high as the rate otherwise, all standing on one line.
    auto bar_below = [&](const char* percentage) -> const Node& {
        // The lookup has to match a node's whole text: "67%" also occurs inside the best opening's
        // line, which stands earlier on the page.
        const Node& text = ui.find_text(percentage);
        return text.parent->children.at(1);
    };
    EXPECT_FLOAT_EQ(ui.rect(bar_below("0%")).h, 2);
    // The height comes from the unrounded 66.7, although the label above the bar says 67%.
    EXPECT_FLOAT_EQ(ui.rect(bar_below("67%")).h, 66.7f);
    EXPECT_FLOAT_EQ(ui.rect(bar_below("100%")).h, 100);
    EXPECT_FLOAT_EQ(ui.rect(bar_below("67%")).w, 20);
    // Bars of different heights must share their lower edge. Half a unit of slack allows for
    // rounding in the layout.
    float bottom = ui.rect(bar_below("0%")).bottom();
    for (const char* p : { "67%", "100%", "25%" })
        EXPECT_NEAR(ui.rect(bar_below(p)).bottom(), bottom, 0.5f) << p;
}

TEST_F(PlayerReportView, TwentyMonthsScrollSideways)
{
    PlayerReport report = full_report();
    report.monthly_trend.clear();
    // Counts on from January 2023: `i` = 12 gives 2024.01 and the last, 19, gives 2024.08. The
    // two-digit padding matters, because `month_label` leaves a one-digit month as it is.
    for (int i = 0; i < 20; ++i)
        report.monthly_trend.push_back(
            { fmt::format("{}.{:02}", 2023 + i / 12, i % 12 + 1), 2, 50, 50, 2 });
    show(report);
    // The strip's id ends in the report's source, which is what tells the strips of two reports
    // apart.
    const Node& strip = ui.find_id("monthly-trend-Lichess");
    const Node& card = *strip.parent->parent;
    // `content.width` measures everything inside the strip, hidden part included. It must exceed
    // the card while the strip's own frame stays within it; otherwise the page would grow sideways
    // instead of scrolling.
    EXPECT_GT(strip.content.width, ui.rect(card).w);
    EXPECT_LE(ui.rect(strip).right(), ui.rect(card).right());

    const Node& first = ui.find_text("01/23");
    // Has to be read before the scroll. The same node is measured again afterwards without showing
    // the page anew, so the change comes from the scroll alone.
    float before = ui.rect(first).x;
    ui.scroll(strip, -3);
    EXPECT_LT(ui.rect(first).x, before - 100);
    EXPECT_GT(ui.surface().scroll_offset(strip).x, 100);
}

TEST_F(PlayerReportView, EachReportsStripScrollsOnItsOwn)
{
    // Both reports get the same chart, so only the source can separate their strips. The months
    // repeat after the twelfth, which is harmless here because no label is looked up.
    PlayerReport lichess = full_report(), chesscom = full_report();
    chesscom.source = "Chess.com";
    for (PlayerReport* report : { &lichess, &chesscom }) {
        report->monthly_trend.clear();
        for (int i = 0; i < 20; ++i)
            report->monthly_trend.push_back({ fmt::format("2023.{:02}", i % 12 + 1), 1, 0, 0, 1 });
    }
    // Gives height for two reports, one above the other.
    ui.resize({ 1010, 3000 });
    ui.show(toolkit::Element<app::Message>(
        toolkit::column(views::player_report_view(lichess), views::player_report_view(chesscom))));
    // Only one strip is scrolled; an offset shared between the two would show up as a non-zero
    // value for the other.
    ui.scroll(ui.find_id("monthly-trend-Chess.com"), -3);
    EXPECT_GT(ui.surface().scroll_offset(ui.find_id("monthly-trend-Chess.com")).x, 100);
    EXPECT_EQ(ui.surface().scroll_offset(ui.find_id("monthly-trend-Lichess")).x, 0);
}

TEST(PlayerReportTexts, EveryEmojiIsInTheAtlas)
{
    // The texts of a full report as the view builds them, each asked of the fonts as the layout
    // asks for it; the atlas then holds a painted glyph for every emoji among them.
    Node page = views::player_report_view(full_report()).take_node();
    auto fonts = toolkit::Fonts::create({});
    ASSERT_TRUE(fonts) << fonts.error().text();
    std::vector<std::string> shown;
    for (const Node* n : texts_of(page)) {
        shown.push_back(n->text);
        (*fonts)->need(n->font, n->text_size, n->text);
    }
    // Comes after every text has been asked for, so one rebuild covers them all.
    ASSERT_TRUE((*fonts)->rebuild());
    std::vector<char32_t> needed = toolkit::emoji_in(shown);
    // Keeps the loop below from passing by having nothing to check, for example if no emoji were
    // recognised in the texts.
    EXPECT_GE(needed.size(), 15u);

    toolkit::EmojiFont painter;
    // A missing emoji font ends the test here with a clear message instead of one failure per
    // emoji.
    ASSERT_TRUE(painter.is_open()) << "Noto Color Emoji is missing";
    for (const Node* n : texts_of(page))
        for (char32_t emoji : toolkit::emoji_in(std::string_view(n->text))) {
            SCOPED_TRACE(fmt::format("U+{:04X} in \"{}\"", std::uint32_t(emoji), n->text));
            auto painted = painter.render(emoji);
            EXPECT_TRUE(painted && painted->width > 0);
            // Must be the same font and size the text was asked for with, since glyphs are kept
            // per font.
            ImFont* font = (*fonts)->font(n->font, n->text_size);
            // The lookup without fallback returns null for a missing glyph. The ordinary lookup
            // would return the replacement glyph and hide the gap.
            EXPECT_TRUE(font->FindGlyphNoFallback(*toolkit::emoji_glyph_code(emoji)));
        }

    // The emoji selector after the pawn and the warning sign draws as nothing.
    EXPECT_EQ(toolkit::display_text("\u265F\uFE0F Color & Form"), "\u265F Color & Form");
    EXPECT_EQ(toolkit::display_text("\u26A0\uFE0F Needs Improvement"), "\u26A0 Needs Improvement");
}

}
