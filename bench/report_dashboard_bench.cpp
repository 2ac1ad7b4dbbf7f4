// The player-report dashboard with both reports of two years each, built from the state and
// laid out, as after every keystroke in one of its ID boxes: the goal is under 2 ms (2,000 µs).
#include <filesystem>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/root_view.h"

namespace {
// Fills an AppState with two reports that differ only in their source, then times the work of one
// redraw: building the whole view tree from the state, making it the surface's root and running a
// frame. The state does not change between passes, so each one does the same work. The first show
// happens before the timed loop, which keeps first-time setup out of the figure.
games::PlayerReport two_years(const char* source)
{
    games::PlayerReport r;
    r.source = source;
    r.first_date = "2023.01.02";
    r.last_date = "2024.12.30";
    r.best_opening = "Sicilian Defense | Najdorf Variation (71% Win)";
    r.worst_opening = "French Defense | Winawer Variation (22% Win)";
    r.opening_insights = { "Your Sicilian Defense | Najdorf Variation is deadly!",
        "Your Italian Game is deadly!", "Struggling against French Defense | Winawer Variation.",
        "Struggling against Caro-Kann Defense." };
    r.advice = "Practice your Endgame skills.";
    // The figures agree with one another and should be changed together: 260 + 200 + 40 makes 500
    // games, the wins by colour (140 + 120) and by speed (150 + 80 + 30) both make 260, and each
    // phase is the sum of its white and black parts.
    r.total_games = 500, r.wins = 260, r.losses = 200, r.draws = 40;
    r.white_wins = 140, r.white_losses = 90, r.black_wins = 120, r.black_losses = 110;
    r.blitz = { 150, 120, 20 }, r.rapid = { 80, 60, 15 }, r.bullet = { 30, 20, 5 };
    r.phases = { { 60, 40 }, { 120, 90 }, { 80, 70 } };
    r.white_phases = { { 30, 20 }, { 60, 40 }, { 50, 30 } };
    r.black_phases = { { 30, 20 }, { 60, 50 }, { 30, 40 } };
    r.vs_higher = { 90, 110, 20 };
    r.avg_opponent_rating = 1712, r.performance_rating = 1760;
    r.longest_win_streak = 9, r.current_streak = -2;
    // Runs from 2023.01 to 2024.12: i = 13 gives year 2023 + 1 and month 1 + 1, so "2024.02".
    for (int i = 0; i < 24; ++i)
        r.monthly_trend.push_back({ fmt::format("{}.{:02}", 2023 + i / 12, i % 12 + 1),
            std::uint64_t(10 + i), float(30 + i * 2), float(60 - i), std::uint64_t(12 + i) });
    return r;
}

void ReportDashboardBuildAndLayout(benchmark::State& bench)
{
    // Relative paths are looked up from the data folder from here on.
    std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    app::AppState state;
    state.report_open = true;
    state.player_report.lichess_id = "alice";
    state.player_report.chesscom_id = "bob";
    state.player_report.lichess_report = two_years("Lichess");
    state.player_report.chesscom_report = two_years("Chess.com");
    toolkit::testing::Harness<app::Message> ui({ 1010, 680 });
    ui.show(views::root_view(state));
    for (auto _ : bench) {
        ui.surface().set_root(views::root_view(state).take_node());
        benchmark::DoNotOptimize(ui.frame());
    }
}
}

BENCHMARK(ReportDashboardBuildAndLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
