/*
 * Lays out a player's performance report as one nested widget, computed afresh from the
 * PlayerReport and keeping no state. player_report_view stacks a header, two columns of equal
 * width (overall results, phase analysis) and a monthly trend card. The columns are assembled from
 * shared tiles and titled cards, while small pure functions at the end turn raw figures into text,
 * colours and bar heights. Those functions also handle the special cases, such as no games,
 * unknown dates and very small percentages, so the layout code can use their results unchecked.
 */
#include "views/player_report_view.h"

#include <cstdlib>
#include <utility>
#include <vector>
#include <fmt/format.h>
#include "base/utf8.h"
#include "views/styles.h"

namespace views {
namespace {
    using toolkit::Alignment;
    using toolkit::Color;
    using toolkit::fill;
    using toolkit::fill_portion;
    using toolkit::Widget;
    namespace c = report_colors;

    Widget text(std::string content, float size)
    {
        return toolkit::text(std::move(content)).size(size);
    }

    Widget gap(float height)
    {
        return toolkit::space(0, height);
    }

    // A report card: its bold title, a gap of 5, then the content.
    Widget card(Widget title, std::vector<Widget> content)
    {
        std::vector<Widget> parts;
        parts.push_back(std::move(title).bold());
        parts.push_back(gap(5));
        for (Widget& part : content)
            parts.push_back(std::move(part));
        return toolkit::container(toolkit::column(std::move(parts)))
            .padding(15)
            .style(report_view_card_style);
    }

    // The form for a single widget wraps it and defers to the overload above, so both kinds of
    // card look alike. The content is moved in with push_back because a braced list would copy it.
    Widget card(Widget title, Widget content)
    {
        std::vector<Widget> parts;
        parts.push_back(std::move(content));
        return card(std::move(title), std::move(parts));
    }

    Widget phase_row(const games::PhaseBreakdown& phases)
    {
        return toolkit::row(phase_tile("Open", phases.opening.wins, phases.opening.losses),
            phase_tile("Mid", phases.middlegame.wins, phases.middlegame.losses),
            phase_tile("End", phases.endgame.wins, phases.endgame.losses))
            .spacing(6);
    }

    Widget header(const games::PlayerReport& report)
    {
        return toolkit::column(
            text(fmt::format("\U0001F3C6 {} Performance Report", report.source), 24).bold(),
            text(report_period(report), 14).color(c::grey_40))
            .spacing(5);
    }

    Widget overall_column(const games::PlayerReport& report)
    {
        // Computed once and used for both the tile's text and its colour. The colour is judged on
        // the unrounded figure, so 50.04 reads \"50.0%\" and is still green.
        float win_pct = win_percentage(report);
        Widget general
            = toolkit::row(stat_tile("Games", fmt::format("{}", report.total_games), c::black),
                stat_tile("Wins", fmt::format("{}", report.wins), c::win_green),
                stat_tile("Losses", fmt::format("{}", report.losses), c::loss_red),
                stat_tile("Draws", fmt::format("{}", report.draws), c::grey_40),
                stat_tile("Win %", percent_text(win_pct, 1), win_rate_color(win_pct)))
                  .spacing(10);
        Widget time_controls = toolkit::column(time_control_row("\u26A1 Blitz", report.blitz),
            time_control_row("\u23F1 Rapid", report.rapid),
            time_control_row("\U0001F680 Bullet", report.bullet))
                                   .spacing(10);

        // Filling the width makes the White, Black and Streaks cards share their row equally.
        // Draws by colour are not shown.
        auto colour_card = [](const char* title, std::uint64_t wins, std::uint64_t losses) {
            return card(text(title, 15),
                toolkit::row(stat_tile("W", fmt::format("{}", wins), c::win_green),
                    stat_tile("L", fmt::format("{}", losses), c::loss_red))
                    .spacing(8))
                .width(fill);
        };
        // Text and colour come back together, so the letter and the colour of the streak cannot
        // disagree.
        ShownFigure current = current_streak_figure(report.current_streak);
        Widget streaks = card(text("\U0001F525 Streaks", 15).color(c::orange),
            toolkit::row(stat_tile("Curr", current.text, current.color),
                stat_tile("Max", fmt::format("W{}", report.longest_win_streak), c::win_green))
                .spacing(8))
                             .width(fill);
        Widget form = toolkit::row(
            colour_card("\u26AA White", report.white_wins, report.white_losses),
            colour_card("\u26AB Black", report.black_wins, report.black_losses), std::move(streaks))
                          .spacing(10);

        return toolkit::column(text("\U0001F4C8 General Performance", 18).bold(),
            std::move(general), gap(5), text("\u23F1 Time Controls Form", 16).bold(),
            std::move(time_controls), gap(5), text("\u265F\uFE0F Color & Form", 16).bold(),
            std::move(form))
            .spacing(15)
            .width(fill_portion(1));
    }

    Widget analysis_column(const games::PlayerReport& report)
    {
        // The two cards split the row 3 to 2, giving the three phase tiles more room than the
        // opponent figures.
        Widget phases = toolkit::row(
            card(text("\u23F1 Overall Phases", 14).color(Color::rgb(0.2f, 0.4f, 0.6f)),
                phase_row(report.phases))
                .width(fill_portion(3)),
            card(text("\U0001F94A Opponent & Rating", 14).color(Color::rgb(0.6f, 0.2f, 0.2f)),
                toolkit::row(phase_tile("vs High", report.vs_higher.wins, report.vs_higher.losses),
                    stat_tile("Opp ELO", fmt::format("{}", report.avg_opponent_rating), c::black),
                    stat_tile("Est TPR", fmt::format("{}", report.performance_rating), c::purple))
                    .spacing(6))
                .width(fill_portion(2)))
                            .spacing(15);

        constexpr Color dark_title = Color::rgb(0.2f, 0.2f, 0.2f);
        Widget colour_phases = toolkit::row(
            card(text("\u26AA White Phases", 14).color(dark_title), phase_row(report.white_phases))
                .width(fill),
            card(text("\u26AB Black Phases", 14).color(dark_title), phase_row(report.black_phases))
                .width(fill))
                                   .spacing(15);

        // The opening's name and its note go in as separate parts so that each keeps its own size;
        // card puts the bold title above them.
        auto opening_card = [](const char* title, Color colour, const std::string& opening,
                                const char* note) {
            std::vector<Widget> content;
            content.push_back(text(opening, 14));
            content.push_back(text(note, 12).color(c::grey_40));
            return card(text(title, 16).color(colour), std::move(content)).width(fill_portion(1));
        };
        Widget openings
            = toolkit::row(opening_card("\U0001F31F Best Opening", Color::rgb(0.1f, 0.5f, 0.1f),
                               report.best_opening, "Recommendation: Play this more often!"),
                opening_card("\u26A0\uFE0F Needs Improvement", Color::rgb(0.8f, 0.2f, 0.1f),
                    report.worst_opening, "Action: Review lines or switch defense."))
                  .spacing(15);

        std::vector<Widget> advice;
        advice.push_back(text("\U0001F4A1 Master Coach Advice:", 16).bold());
        // Each insight becomes its own bulleted row. With no insights, the box still holds its
        // heading and the overall assessment.
        for (const std::string& insight : report.opening_insights)
            advice.push_back(toolkit::row(text("\U0001F539", 14), text(insight, 14)).spacing(8));
        advice.push_back(text(fmt::format("\U0001F9E0 Overall Assessment: {}", report.advice), 15)
                             .color(Color::rgb(0.2f, 0.2f, 0.6f)));
        Widget advice_box = toolkit::container(toolkit::column(std::move(advice)).spacing(8))
                                .padding(20)
                                .width(fill)
                                .style(report_phase_box_style);

        return toolkit::column(text("\U0001F9E0 Deep Phase Analysis", 18).bold(), std::move(phases),
            std::move(colour_phases), std::move(openings), std::move(advice_box))
            .spacing(15)
            .width(fill_portion(1));
    }

    // A colour swatch for the legend. The content is empty, so the fixed 12 by 12 size is what
    // gives the style an area to paint.
    Widget key(toolkit::ContainerStyle (*style)(const toolkit::Theme&))
    {
        return toolkit::container(toolkit::space(0, 0)).width(12).height(12).style(style);
    }

    // Stacks the percentage, the bar and the game count. The bar is an empty container whose
    // height comes from bar_height, so its style is all that is seen. The count sits below the
    // bar, which gives neighbouring bars the same base line when the columns are aligned at their
    // ends.
    Widget bar_column(float percentage, std::uint64_t games,
        toolkit::ContainerStyle (*style)(const toolkit::Theme&), Color games_colour)
    {
        return toolkit::column(text(percent_text(percentage, 0), 10).color(c::grey_40),
            toolkit::container(toolkit::space(0, 0))
                .width(20)
                .height(bar_height(percentage))
                .style(style),
            text(fmt::format("{}g", games), 10).bold().color(games_colour))
            .spacing(3)
            .align_x(Alignment::Center);
    }

    Widget month_column(const games::MonthTrend& month)
    {
        // The row has a fixed height and aligns its columns at the bottom, so White's and Black's
        // bars rise from one level and months can be compared. A 100% bar takes 100 of the 140,
        // and the two gaps of 3 take 6 more, which leaves 34 for the two small texts. Raising the
        // bar scale or the text size means raising this height too.
        return toolkit::column(
            toolkit::row(bar_column(month.white_win_pct, month.white_games, report_white_bar_style,
                             Color::rgb(0.4f, 0.6f, 0.2f)),
                bar_column(month.black_win_pct, month.black_games, report_black_bar_style,
                    Color::rgb(0.8f, 0.4f, 0.2f)))
                .spacing(6)
                .height(140)
                .align_y(Alignment::End),
            gap(8), text(month_label(month.month), 12).bold())
            .align_x(Alignment::Center);
    }

    Widget trend_card(const games::PlayerReport& report)
    {
        // The stretching space after the heading pushes the legend to the right edge. The swatch
        // styles must match the bar styles used in month_column, or the legend would mislead.
        Widget title = toolkit::row(text("\U0001F4CA Monthly Win Rate Trend", 18).bold(),
            toolkit::horizontal_space(), key(report_white_swatch_style), text(" White Win %", 12),
            toolkit::space(15, 0), key(report_black_swatch_style), text(" Black Win %", 12),
            toolkit::space(10, 0), text(" (g = Games Played)", 11).color(c::grey_50))
                           .align_y(Alignment::Center);

        std::vector<Widget> months;
        for (const games::MonthTrend& month : report.monthly_trend)
            months.push_back(month_column(month));
        // Without any month the strip holds this message instead, so the card never appears blank.
        if (months.empty())
            months.push_back(text("No date data available to plot graph.", 14)
                                 .color(Color::rgb(0.6f, 0.6f, 0.6f)));
        // Many months can be wider than the card, so the row scrolls sideways. The id includes the
        // report's source, which keeps the strips of reports from different sources apart.
        Widget strip = toolkit::horizontal_scrollable(toolkit::row(std::move(months)).spacing(20))
                           .width(fill)
                           .id("monthly-trend-" + report.source);

        return toolkit::container(toolkit::column(std::move(title), gap(15), std::move(strip)))
            .padding(20)
            .width(fill)
            .style(report_view_card_style);
    }
}

// Fills the width it is offered, so stat tiles placed side by side divide their row evenly. The
// caller formats the value and picks its colour.
Widget stat_tile(std::string label, std::string value, Color colour)
{
    return toolkit::container(toolkit::column(text(std::move(label), 12).color(c::grey_50),
                                  text(std::move(value), 16).bold().color(colour))
                                  .spacing(4)
                                  .align_x(Alignment::Center))
        .padding({ 10, 5 })
        .style(report_box_style)
        .width(fill)
        .align_x(Alignment::Center);
}

// Wins and losses only, one above the other. Unlike stat_tile it asks for no width, so in a mixed
// row the stat tiles take up the remaining space.
Widget phase_tile(std::string label, std::uint64_t wins, std::uint64_t losses)
{
    return toolkit::container(toolkit::column(text(std::move(label), 12).color(c::grey_50),
                                  text(fmt::format("{}W", wins), 15).bold().color(c::win_green),
                                  text(fmt::format("{}L", losses), 15).bold().color(c::loss_red))
                                  .spacing(3)
                                  .align_x(Alignment::Center))
        .padding({ 8, 4 })
        .style(report_box_style)
        .align_x(Alignment::Center);
}

Widget time_control_row(std::string label, const games::ResultCounts& counts)
{
    // The label takes one part of the width and the three tiles together take two. Since that
    // split is the same in each row, the tiles of the Blitz, Rapid and Bullet rows line up.
    return toolkit::container(
        toolkit::row(text(std::move(label), 15).bold().width(fill_portion(1)),
            toolkit::row(stat_tile("W", fmt::format("{}", counts.wins), c::win_green),
                stat_tile("L", fmt::format("{}", counts.losses), c::loss_red),
                stat_tile("D", fmt::format("{}", counts.draws), c::grey_40))
                .spacing(8)
                .width(fill_portion(2)))
            .align_y(Alignment::Center))
        .padding({ 10, 15 })
        .width(fill)
        .style(report_view_card_style);
}

Widget player_report_view(const games::PlayerReport& report)
{
    Widget columns = toolkit::row(overall_column(report), analysis_column(report)).spacing(30);
    return toolkit::container(
        toolkit::column(header(report), gap(5), std::move(columns), gap(15), trend_card(report))
            .spacing(15))
        .padding(30)
        .width(fill)
        .style(report_trend_card_style);
}

std::string report_period(const games::PlayerReport& report)
{
    // Either of these two dates stands for a missing one, and one of them is enough to make the
    // whole period unknown. The test must come before the dots are replaced, as it compares the
    // dotted form.
    if (report.first_date == "9999.99.99" || report.last_date == "0000.00.00")
        return "\U0001F4C5 Period: Unknown";
    // Takes its argument by value, so the replacement works on a copy and the report keeps its
    // dots.
    auto dashed = [](std::string date) {
        for (char& ch : date)
            if (ch == '.')
                ch = '-';
        return date;
    };
    return fmt::format(
        "\U0001F4C5 Period: {} to {}", dashed(report.first_date), dashed(report.last_date));
}

std::string month_label(std::string_view month)
{
    // By characters, not bytes, so that an odd date tag never splits a character.
    std::u32string chars = base::decode_utf8(month);
    // The indexes below reach up to 6, so anything shorter than seven characters is returned
    // unchanged.
    if (chars.size() < 7)
        return std::string(month);
    std::string label;
    // Picks the month and the last two digits of the year by position: \"2024.07\" becomes
    // \"07/24\". The separator at index 4 is not looked at, and characters after the seventh are
    // ignored.
    for (char32_t ch : { chars[5], chars[6], U'/', chars[2], chars[3] })
        base::append_utf8(label, ch);
    return label;
}

float win_percentage(const games::PlayerReport& report)
{
    // Avoids dividing by zero; a report without games shows 0%.
    if (report.total_games == 0)
        return 0;
    // The divisor is the total number of games, not wins plus losses: 12 wins in 30 games give 40,
    // however the other 18 ended.
    return 100.0f * float(report.wins) / float(report.total_games);
}

std::string percent_text(float percentage, int decimals)
{
    // The inner braces take the precision from `decimals`, which must not be negative. 66.67 gives
    // \"67%\" with 0 decimals and \"66.7%\" with 1.
    return decimals == 0 ? fmt::format("{:.0f}%", percentage)
                         : fmt::format("{:.{}f}%", percentage, decimals);
}

Color win_rate_color(float percentage)
{
    // Exactly 50 is not enough for green.
    return percentage > 50 ? c::win_green : c::orange;
}

ShownFigure current_streak_figure(std::int32_t streak)
{
    if (streak > 0)
        return { fmt::format("W{}", streak), c::win_green };
    // The sign says who was winning and the size how long it lasted, so -3 becomes \"L3\".
    // Widening before the negation matters for the lowest 32-bit value, whose positive counterpart
    // does not fit in 32 bits.
    if (streak < 0)
        return { fmt::format("L{}", -std::int64_t(streak)), c::loss_red };
    return { "-", c::black };
}

float bar_height(float percentage)
{
    // One unit of height per percent, with a floor of 2 so that a month at 0% still shows a sliver
    // of bar: 55 gives 55, while 0.5 gives 2. There is no upper limit, so the trend row relies on
    // percentages staying within 100.
    return percentage > 2 ? percentage : 2;
}

}
