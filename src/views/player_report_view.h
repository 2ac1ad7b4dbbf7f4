// One player report as a page: the overall results (figures, time controls, colours, streaks),
// the deeper analysis (phases, opponents, openings, advice) and the monthly win-rate chart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include "model/player_report.h"
#include "toolkit/element.h"

namespace views {

toolkit::Widget player_report_view(const games::PlayerReport&);

// A small labelled figure.
toolkit::Widget stat_tile(std::string label, std::string value, toolkit::Color);
// Wins over losses of one phase.
toolkit::Widget phase_tile(std::string label, std::uint64_t wins, std::uint64_t losses);
// The wins, losses and draws of one time class.
toolkit::Widget time_control_row(std::string label, const games::ResultCounts&);

namespace report_colors {
    inline constexpr toolkit::Color win_green = toolkit::Color::rgb(0.1f, 0.6f, 0.1f);
    inline constexpr toolkit::Color loss_red = toolkit::Color::rgb(0.8f, 0.1f, 0.1f);
    inline constexpr toolkit::Color grey_40 = toolkit::Color::rgb(0.4f, 0.4f, 0.4f);
    inline constexpr toolkit::Color grey_50 = toolkit::Color::rgb(0.5f, 0.5f, 0.5f);
    inline constexpr toolkit::Color black = toolkit::Color::rgb(0, 0, 0);
    inline constexpr toolkit::Color orange = toolkit::Color::rgb(0.8f, 0.4f, 0.0f);
    inline constexpr toolkit::Color purple = toolkit::Color::rgb(0.5f, 0.1f, 0.6f);
}

// The pieces of the page's texts.
struct ShownFigure {
    std::string text;
    toolkit::Color color;
    bool operator==(const ShownFigure&) const = default;
};

// "📅 Period: 2024-01-05 to 2024-06-30", or "📅 Period: Unknown" while no game had a date.
std::string report_period(const games::PlayerReport&);
// '2024.05' shows as '05/24'; a shorter month text as it stands.
std::string month_label(std::string_view month);
// 100 × wins / games in single precision; 0 without games.
float win_percentage(const games::PlayerReport&);
// "66.7%" with one decimal, "67%" with none.
std::string percent_text(float percentage, int decimals);
// Green above 50, else orange.
toolkit::Color win_rate_color(float percentage);
// "W3" in green, "L3" in red, "-" in black after a draw or without games.
ShownFigure current_streak_figure(std::int32_t streak);
// The bar of a month's win rate: as high as the percentage, at least 2.
float bar_height(float percentage);

}
