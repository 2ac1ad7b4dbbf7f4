// The downloads behind the player report: a player's recent games from Lichess and from
// Chess.com, analysed into one report per service. Both block; run them on a worker thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>
#include "model/player_report.h"
#include "net/http.h"

namespace games {

inline constexpr std::string_view lichess_api = "https://lichess.org";
inline constexpr std::string_view chesscom_api = "https://api.chess.com";
inline constexpr std::string_view report_user_agent = "Tarnwick";

// Where the downloads go and what they take the date from; tests pass loopback servers, a fixed
// clock and short time-outs.
struct ReportServices {
    std::string lichess_base = std::string(lichess_api); // scheme and host, no trailing slash
    std::string chesscom_base = std::string(chesscom_api);
    std::function<std::chrono::system_clock::time_point()> utc_now
        = [] { return std::chrono::system_clock::now(); };
    // The user agent and the Accept header are set per request.
    net::RequestOptions options;
};

// The user's games on Lichess: the last 500 with their openings. The ID goes in as typed, as
// one path segment.
std::string lichess_games_url(std::string_view base, std::string_view user);
// One month's archive of the user's games on Chess.com.
std::string chesscom_archive_url(
    std::string_view base, std::string_view user, int year, unsigned month);

struct YearMonth {
    int year = 0;
    unsigned month = 0;
    bool operator==(const YearMonth&) const = default;
};
// The month of `now` (UTC) and the eleven before it, newest first.
std::vector<YearMonth> report_months(std::chrono::system_clock::time_point now);

// None when no answer came or the answer is not 2xx; a body without the player's games still
// makes a report (of zeros).
std::optional<PlayerReport> fetch_lichess_report_games(
    std::string_view user, const ReportServices& = {}, std::stop_token stop = {});

// Asks for the months of report_months one after another and stops early once the answers
// hold 500 games. A month that fails or answers outside 2xx adds nothing; none when no month
// answered.
std::optional<PlayerReport> fetch_chesscom_report_games(
    std::string_view user, const ReportServices& = {}, std::stop_token stop = {});

}
