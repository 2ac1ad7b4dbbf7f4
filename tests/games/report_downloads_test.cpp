// The report downloads against loopback servers: what they ask for, which answers count, the
// calendar walk of the Chess.com months and the early stop.
#include "games/report_downloads.h"

#include <arpa/inet.h>
#include <chrono>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include "net/loopback_server.h"

namespace {
using namespace std::chrono;

// `count` won games of `player` as White.
std::string games_of(std::string_view player, int count, std::string_view date = "2025.03.10")
{
    std::string text;
    // Every game is a win as White in three half-moves, so total_games tells how many of the
    // downloaded games reached the report.
    for (int i = 0; i < count; ++i)
        text += fmt::format("[Event \"Rated Blitz game\"]\n[Date \"{}\"]\n[White \"{}\"]\n"
                            "[Black \"rival\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n",
            date, player);
    return text;
}

// Noon is the default hour, well away from a change of day. The walk test passes hour 0 to stand
// exactly on the start of a year.
system_clock::time_point utc(year_month_day day, hours hour = hours(12))
{
    return sys_days(day) + hour;
}

// A server that records each request and answers from a table of paths; any other path gets
// 404.
struct ServiceStub {
    struct Answer {
        int status = 200;
        std::string body;
    };
    // What a request looked like on arrival. The target keeps the percent-encoding and the query,
    // whereas the path used to look up an answer is decoded and has no query.
    struct Seen {
        std::string target;
        std::string user_agent;
        std::string accept;
    };

    LoopbackServer loopback;
    // The handler runs on the server's threads while the test body runs on its own, so the handler
    // and targets() take this lock before they touch the recorded requests.
    std::mutex mutex;
    std::map<std::string, Answer> answers; // by path
    std::vector<Seen> seen;

    ServiceStub()
    {
        // The one pattern catches every GET path. It captures this, so the stub has to stay where
        // it is while the server runs.
        loopback.server().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                // Recorded before the lookup, so requests that end in 404 are seen too; the month
                // walk is checked with nothing but such requests.
                seen.push_back({ request.target, request.get_header_value("User-Agent"),
                    request.get_header_value("Accept") });
                auto found = answers.find(request.path);
                if (found == answers.end()) {
                    response.status = 404;
                    return;
                }
                response.status = found->second.status;
                response.set_content(found->second.body, "application/x-chess-pgn");
            });
        loopback.start();
    }

    // Both services point at this one server and are told apart by their paths. The clock is fixed
    // at 31 March by default, a day with no counterpart in February, and plain HTTP has to be
    // allowed because the stub does not speak TLS.
    games::ReportServices services(system_clock::time_point now = utc(2025y / March / 31))
    {
        games::ReportServices s;
        s.lichess_base = loopback.url("");
        s.chesscom_base = loopback.url("");
        s.utc_now = [now] { return now; };
        s.options.allow_plain_http_for_loopback = true;
        return s;
    }

    std::vector<std::string> targets()
    {
        // The strings are copied under the lock, so the caller compares a list that no later
        // request can change.
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const Seen& s : seen)
            out.push_back(s.target);
        return out;
    }
};

std::string month_path(std::string_view user, int year, int month)
{
    // The month has two digits: "bob", 2025 and 3 give /pub/player/bob/games/2025/03/pgn. The name
    // is not encoded here, so use it for plain names.
    return fmt::format("/pub/player/{}/games/{}/{:02}/pgn", user, year, month);
}

TEST(ReportDownloads, SendTheIdsAsTypedInOnePathSegment)
{
    ServiceStub stub;
    auto services = stub.services();
    // The key is the decoded path. The slash in the id must travel as %2F, or the target checked
    // below would have one segment more.
    stub.answers["/api/games/user/ al ice/x"] = { 200, games_of(" al ice/x", 2) };

    auto lichess = games::fetch_lichess_report_games(" al ice/x", services);
    ASSERT_TRUE(lichess);
    EXPECT_EQ(lichess->source, "Lichess");
    EXPECT_EQ(lichess->total_games, 2u);
    ASSERT_EQ(stub.seen.size(), 1u);
    EXPECT_EQ(stub.seen[0].target, "/api/games/user/%20al%20ice%2Fx?max=500&opening=true");
    EXPECT_EQ(stub.seen[0].user_agent, "Tarnwick");
    EXPECT_EQ(stub.seen[0].accept, "application/x-chess-pgn");

    // Emptied so that the indices and the count below refer to the second service alone.
    stub.seen.clear();
    auto chesscom = games::fetch_chesscom_report_games("b b/?", services);
    EXPECT_FALSE(chesscom); // every month answered 404
    ASSERT_EQ(stub.seen.size(), 12u);
    EXPECT_EQ(stub.seen[0].target, "/pub/player/b%20b%2F%3F/games/2025/03/pgn");
    EXPECT_EQ(stub.seen[0].user_agent, "Tarnwick");
    EXPECT_NE(stub.seen[0].accept, "application/x-chess-pgn");
}

TEST(ReportDownloads, OnlyA2xxAnswerMakesALichessReport)
{
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::optional<std::uint64_t> games; // none: no report
    };
    // An answer of 200 without a game of the player still gives a report, with 0 games. The 500
    // row carries three good games to show that the status is looked at before the body.
    const Case cases[] = {
        { "games of the player", 200, games_of("alice", 3), 3 },
        { "no game of the player", 200, games_of("someone", 3), 0 },
        { "an unknown user", 404, "", std::nullopt },
        { "a server fault with a body", 500, games_of("alice", 3), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceStub stub;
        stub.answers["/api/games/user/alice"] = { c.status, c.body };
        auto report = games::fetch_lichess_report_games("alice", stub.services());
        ASSERT_EQ(report.has_value(), c.games.has_value());
        // The ASSERT above has made sure that both optionals are set or both empty, so *c.games
        // holds a value here.
        if (report) {
            EXPECT_EQ(report->total_games, *c.games);
        }
    }
}

TEST(ReportDownloads, ChessComMonthsThatFailAddNothing)
{
    ServiceStub stub;
    // March answers a server fault whose body holds games; February and January answer.
    stub.answers[month_path("bob", 2025, 3)] = { 500, games_of("bob", 7) };
    stub.answers[month_path("bob", 2025, 2)] = { 200, games_of("bob", 2, "2025.02.03") };
    stub.answers[month_path("bob", 2025, 1)] = { 200, games_of("bob", 1, "2025.01.03") };
    auto report = games::fetch_chesscom_report_games("bob", stub.services());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->source, "Chess.com");
    // 2 from February and 1 from January; the 7 games in March's error body are left out. The
    // other nine months answer 404 and do not end the walk.
    EXPECT_EQ(report->total_games, 3u);
    EXPECT_EQ(report->first_date, "2025.01.03");
}

TEST(ReportDownloads, ChessComWalksBackOneCalendarMonthAtATime)
{
    struct Case {
        system_clock::time_point now;
        year_month first, last;
    };
    // Taking a month off 31 March as a full date would land on a 31 February that does not exist.
    // The January row starts at the first moment of the year, so the second request must already
    // name December of the year before.
    const Case cases[] = {
        { utc(2025y / March / 31), 2025y / March, 2024y / April },
        { utc(2025y / June / 15), 2025y / June, 2024y / July },
        { utc(2025y / January / 1, hours(0)), 2025y / January, 2024y / February },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}-{}", int(c.first.year()), unsigned(c.first.month())));
        ServiceStub stub;
        (void)games::fetch_chesscom_report_games("bob", stub.services(c.now));
        std::vector<std::string> expected;
        // year_month has no day, so subtracting a month is exact and carries over into the year:
        // 2025-01 becomes 2024-12.
        for (year_month m = c.first; m >= c.last; m -= months(1))
            expected.push_back(month_path("bob", int(m.year()), int(unsigned(m.month()))));
        EXPECT_EQ(expected.size(), 12u);
        EXPECT_EQ(stub.targets(), expected);
    }
}

TEST(ReportDownloads, ChessComStopsAfterTheRequestThatReaches500Games)
{
    ServiceStub stub;
    // 250 and 249 make 499, one short of the limit, so January must still be asked for. December
    // would answer with 5 more games but is not requested, and the report itself is cut from 501
    // games to 500.
    stub.answers[month_path("bob", 2025, 3)] = { 200, games_of("bob", 250) };
    stub.answers[month_path("bob", 2025, 2)] = { 200, games_of("bob", 249) };
    stub.answers[month_path("bob", 2025, 1)] = { 200, games_of("bob", 2) };
    stub.answers[month_path("bob", 2024, 12)] = { 200, games_of("bob", 5) };
    auto report = games::fetch_chesscom_report_games("bob", stub.services());
    ASSERT_TRUE(report);
    EXPECT_EQ(stub.targets().size(), 3u); // 499 after two months, 501 after the third
    EXPECT_EQ(report->total_games, 500u);
}

TEST(ReportDownloads, AServerThatNeverAnswersEndsWithoutAReport)
{
    // Accepted by the kernel, never read or answered.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    // The port stays 0 from the braces, which lets the kernel pick a free one; getsockname reads
    // it back after the bind.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening is enough for the kernel to complete connections. The client gets through, sends
    // its request and then waits.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    games::ReportServices services;
    services.lichess_base = fmt::format("http://127.0.0.1:{}", ntohs(address.sin_port));
    services.options.allow_plain_http_for_loopback = true;
    // With one second allowed for a stalled transfer, the fetch gives up soon. Without a limit the
    // test could hang on the silent socket.
    services.options.low_speed_time = seconds(1);
    EXPECT_FALSE(games::fetch_lichess_report_games("alice", services));
    ::close(listener);
}

}
