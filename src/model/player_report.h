// The player report of one online service and the dashboard's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace games {

struct ResultCounts {
    std::uint64_t wins = 0, losses = 0, draws = 0;
    bool operator==(const ResultCounts&) const = default;
};

struct WinLoss {
    std::uint64_t wins = 0, losses = 0;
    bool operator==(const WinLoss&) const = default;
};

struct PhaseBreakdown {
    WinLoss opening, middlegame, endgame;
    bool operator==(const PhaseBreakdown&) const = default;
};

struct MonthTrend {
    std::string month; // "2024.03"
    std::uint64_t white_games = 0;
    float white_win_pct = 0;
    float black_win_pct = 0;
    std::uint64_t black_games = 0;
    bool operator==(const MonthTrend&) const = default;
};

struct OpeningScore {
    std::int32_t wins = 0, losses = 0, draws = 0;
    bool operator==(const OpeningScore&) const = default;
};

struct PlayerReport {
    std::string source;
    std::string first_date = "9999.99.99";
    std::string last_date = "0000.00.00";
    std::string best_opening = "Not enough data";
    std::string worst_opening = "Not enough data";
    std::vector<std::string> opening_insights;
    std::string advice;
    std::vector<MonthTrend> monthly_trend;
    std::uint64_t total_games = 0;
    std::uint64_t wins = 0, losses = 0, draws = 0;
    PhaseBreakdown phases;
    ResultCounts vs_higher;
    std::uint64_t avg_opponent_rating = 0;
    std::uint64_t white_wins = 0, white_losses = 0, black_wins = 0, black_losses = 0;
    ResultCounts blitz, rapid, bullet;
    std::uint64_t performance_rating = 0;
    std::uint64_t longest_win_streak = 0;
    PhaseBreakdown white_phases, black_phases;
    std::int32_t current_streak = 0; // n wins in a row, -n losses in a row, 0 after a draw
    bool operator==(const PlayerReport&) const = default;
};

struct PlayerReportState {
    std::string lichess_id;
    std::string chesscom_id;
    std::string status = "Ready to analyze your chess profile.";
    std::optional<PlayerReport> lichess_report;
    std::optional<PlayerReport> chesscom_report;
    bool analysing = false;
    // The status tells of a failure (a download, the IDs' file, IDs refused): drawn as a warning.
    bool status_failed = false;
    // Each Generate starts a new run; results of an earlier run are dropped when they arrive.
    std::uint64_t generation = 0;
    // The downloads of the current run that have not answered yet, and those that failed.
    bool lichess_awaited = false;
    bool chesscom_awaited = false;
    bool lichess_failed = false;
    bool chesscom_failed = false;
};

}
