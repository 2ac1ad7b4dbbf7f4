/*
 * Fetches a player's games as PGN text over HTTP and passes the text to build_player_report.
 * Lichess takes one request, while Chess.com is asked month by month, newest first, until enough
 * games are collected or the months run out. Hosts, clock and request options all come in through
 * ReportServices.
 */
#include "games/report_downloads.h"

#include <fmt/format.h>
#include "base/utf8.h"
#include "games/player_report.h"
#include "net/url.h"

namespace games {
namespace {
    constexpr std::size_t enough_games = 500;
    constexpr int months_asked = 12;
    constexpr std::string_view game_start = "[Event";

    // Counts matches that do not overlap, resuming after each one. The part must not be empty: the
    // search would then find the same position for ever.
    std::size_t occurrences(std::string_view text, std::string_view part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string_view::npos;
             at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // The body of a 2xx answer as text; none for a failed request or any other status.
    std::optional<std::string> body_of(
        const std::string& url, const net::RequestOptions& options, std::stop_token stop)
    {
        auto response = net::get(url, options, stop);
        if (!response || !response->is_success())
            return std::nullopt;
        return base::to_valid_utf8(response->body);
    }
}

std::string lichess_games_url(std::string_view base, std::string_view user)
{
    return fmt::format(
        "{}/api/games/user/{}?max=500&opening=true", base, net::encode_path_segment(user));
}

std::string chesscom_archive_url(
    std::string_view base, std::string_view user, int year, unsigned month)
{
    // The month is padded to two digits, so March 2024 ends in "/2024/03/pgn".
    return fmt::format(
        "{}/pub/player/{}/games/{}/{:02}/pgn", base, net::encode_path_segment(user), year, month);
}

std::vector<YearMonth> report_months(std::chrono::system_clock::time_point now)
{
    // Whole calendar months: stepping back a fixed number of days would ask for some months
    // twice and skip others.
    using namespace std::chrono;
    year_month_day day { floor<days>(now) };
    // Dropping the day keeps the steps valid, since a month before 31 March would be 31 February.
    // The subtraction carries into the year: from February 2024 the third entry is December 2023.
    year_month month = day.year() / day.month();
    std::vector<YearMonth> months;
    for (int i = 0; i < months_asked; ++i, month -= std::chrono::months(1))
        months.push_back({ int(month.year()), unsigned(month.month()) });
    return months;
}

std::optional<PlayerReport> fetch_lichess_report_games(
    std::string_view user, const ReportServices& services, std::stop_token stop)
{
    net::RequestOptions options = services.options;
    options.user_agent = std::string(report_user_agent);
    options.accept = "application/x-chess-pgn";
    auto body = body_of(lichess_games_url(services.lichess_base, user), options, stop);
    if (!body)
        return std::nullopt;
    return build_player_report(*body, user, "Lichess");
}

std::optional<PlayerReport> fetch_chesscom_report_games(
    std::string_view user, const ReportServices& services, std::stop_token stop)
{
    net::RequestOptions options = services.options;
    options.user_agent = std::string(report_user_agent);
    options.accept.clear();
    std::string text;
    std::size_t games = 0;
    for (YearMonth month : report_months(services.utc_now())) {
        // A stop between months keeps what has arrived, so a report can still be built from the
        // newer months.
        if (stop.stop_requested())
            break;
        auto body
            = body_of(chesscom_archive_url(services.chesscom_base, user, month.year, month.month),
                options, stop);
        if (body) {
            // The "\n" after each body keeps a game start from forming across two bodies, so
            // the bodies can be counted one by one.
            games += occurrences(*body, game_start);
            text += *body;
            text += '\n';
        }
        // Months are taken whole, so the total may overshoot: 480 games and then 60 give 540. The
        // limit on the games read is applied by build_player_report.
        if (games >= enough_games)
            break;
    }
    // Each answered month adds at least its "\n", so empty text means that no month answered. A
    // month with an empty body still leads to a report of zeros.
    if (text.empty())
        return std::nullopt;
    return build_player_report(text, user, "Chess.com");
}

}
