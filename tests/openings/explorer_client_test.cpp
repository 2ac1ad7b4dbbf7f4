/*
 * Checks how a masters explorer answer is turned into records and how the request for it travels
 * over HTTP. The record tests feed JSON text straight to the reader, and one test looks at the URL
 * alone. The others run real requests against servers on the loopback interface: the fixture's
 * handler records what arrived and replies with a status and body the test can change between
 * requests. The last test sets up two servers of its own for a redirect and a stall.
 */
#include "openings/explorer_client.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "chess/fen.h"
#include "net/loopback_server.h"

namespace {
using openings::ExplorerFailure;

// A real-shaped answer of the masters explorer, with fields the records do not name.
constexpr const char* start_answer = R"({
  "white": 1234567, "draws": 1500000, "black": 1000000,
  "moves": [
    {"uci": "e2e4", "san": "e4", "averageRating": 2400, "average_rating": 2401,
     "white": 500000, "draws": 600000, "black": 400000, "game": null},
    {"uci": "d2d4", "san": "d4", "white": 450000, "draws": 550000, "black": 300000,
     "opening": {"eco": "A40", "name": "Queen's Pawn Game"}}
  ],
  "recentGames": [{"id": "zzz", "anything": [1, 2.5, {"a": null}]}],
  "topGames": [
    {"uci": "e2e4", "id": "abc123", "winner": "white",
     "white": {"name": "Carlsen, M.", "rating": 2882},
     "black": {"name": "Nakamura, Hi.", "rating": 2790}, "year": 2019, "month": "2019-04"},
    {"id": "def456", "winner": null, "black": {"name": "Unrated"}, "year": -50}
  ],
  "opening": {"eco": "A00", "name": "Start position", "extra": true}
})";

// Unknown fields are skipped, and the rating comes from average_rating, not averageRating, hence
// 2401 and not 2400. An absent or null optional field reads as nullopt, as with the second game's
// white player and winner.
TEST(ExplorerRecords, ReadsARealShapedAnswerCompletely)
{
    auto answer = openings::read_book_response(start_answer);
    ASSERT_TRUE(answer) << answer.error().text();
    openings::LichessBookResponse expected;
    expected.white = 1234567;
    expected.draws = 1500000;
    expected.black = 1000000;
    expected.moves = { { "e2e4", "e4", 500000, 600000, 400000, 2401 },
        { "d2d4", "d4", 450000, 550000, 300000, std::nullopt } };
    expected.opening = openings::LichessOpening { "A00", "Start position" };
    expected.top_games = {
        { "abc123", openings::LichessPlayer { "Carlsen, M.", 2882 },
            openings::LichessPlayer { "Nakamura, Hi.", 2790 }, "white", 2019 },
        { "def456", std::nullopt, openings::LichessPlayer { "Unrated", std::nullopt }, std::nullopt,
            -50 },
    };
    EXPECT_EQ(*answer, expected);
    EXPECT_EQ(openings::clone_book_response(*answer), expected);
    // Blanks around the object are allowed, and an empty object yields a record with its default
    // values.
    EXPECT_EQ(*openings::read_book_response(" \n{}\t "), openings::LichessBookResponse {});
}

TEST(ExplorerRecords, RefusesEachBrokenCase)
{
    const char* refused[] = {
        "", // the empty body of a 204
        "{} x",
        "[]",
        R"({"white": 1, "white": 2})",
        R"({"moves": [{"uci": "e2e4", "san": "e4", "san": "e4"}]})",
        R"({"topGames": [{"id": "a", "white": {"name": "x", "name": "y"}}]})",
        R"({"moves": [{"uci": "e2e4"}]})", // no san
        R"({"moves": [{"san": "e4"}]})", // no uci
        R"({"moves": [{"uci": "e2e4", "san": "e4", "white": null}]})",
        R"({"white": null})",
        R"({"draws": -1})",
        R"({"black": 1.5})",
        R"({"black": 1.0})",
        R"({"white": 18446744073709551616})",
        R"({"white": "12"})",
        R"({"moves": [{"uci": "e2e4", "san": "e4", "average_rating": 4294967296}]})",
        R"({"moves": [{"uci": "e2e4", "san": "e4", "average_rating": -1}]})",
        R"({"moves": null})",
        R"({"moves": {}})",
        R"({"opening": {"eco": "A00"}})",
        R"({"opening": "A00"})",
        R"({"topGames": [{"white": null}]})", // no id
        R"({"topGames": [{"id": "a", "white": {"rating": 2000}}]})", // a player without a name
        R"({"topGames": [{"id": "a", "year": 2147483648}]})",
        R"({"topGames": [{"id": "a", "year": 2019.5}]})",
        R"({"topGames": [{"id": "a", "winner": 1}]})",
        R"({"topGames": [{"id": 7}]})",
    };
    for (const char* text : refused)
        EXPECT_FALSE(openings::read_book_response(text)) << text;
    // The edges that are allowed.
    auto edges = openings::read_book_response(
        R"({"white": 18446744073709551615, "moves": [{"uci": "e2e4", "san": "e4",
        "average_rating": 4294967295}], "topGames": [{"id": "a", "year": -2147483648,
        "white": null, "black": {"name": "b", "rating": null}}], "opening": null})");
    ASSERT_TRUE(edges) << edges.error().text();
    EXPECT_EQ(edges->white, ~0ull);
    EXPECT_EQ(edges->moves[0].average_rating, 4294967295u);
    // Written as a difference because 2147483648 does not fit an int, so negating it would not
    // give an int.
    EXPECT_EQ(edges->top_games[0].year, -2147483647 - 1);
    EXPECT_FALSE(edges->top_games[0].white);
    EXPECT_FALSE(edges->opening);
}

TEST(ExplorerRequest, EscapesOnlyBlanksAndSlashes)
{
    // Slashes become %2F and blanks %20, while the hyphen stays. The split literal ends in %20, 0,
    // %20, 1, which is the FEN's closing counters.
    EXPECT_EQ(openings::masters_explorer_url("https://h", chess::start_fen),
        "https://h/"
        "masters?fen=rnbqkbnr%2Fpppppppp%2F8%2F8%2F8%2F8%2FPPPPPPPP%2FRNBQKBNR%20w%20KQkq%20-%200%"
        "201");
}

// Gives each test a server of its own with one /masters route. The handler runs on a server thread
// and holds m_mutex while it records the request and picks the reply. Tests set m_status and
// m_body before a query and look at the records after it has returned.
class Explorer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_loopback.server().Get(
            "/masters", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(m_mutex);
                ++m_requests;
                // The parameter is decoded here, whereas the target below keeps the percent signs
                // as sent. Together they show that the escaping is right and can be undone.
                m_fen = request.get_param_value("fen");
                m_query = request.target;
                m_user_agent = request.get_header_value("User-Agent");
                m_accept = request.get_header_value("Accept");
                // Asking for the header first tells an absent one from an empty one. Assigning
                // nullopt also clears the value left by an earlier request.
                m_authorization = request.has_header("Authorization")
                    ? std::optional(request.get_header_value("Authorization"))
                    : std::nullopt;
                response.status = m_status;
                // A 204 carries no body, so none is set.
                if (m_status != 204)
                    response.set_content(m_body, "application/json");
            });
        m_loopback.start();
    }

    openings::ExplorerRequest request(std::string token = {})
    {
        openings::ExplorerRequest request;
        request.base = "http://127.0.0.1:" + std::to_string(m_loopback.port());
        request.token = std::move(token);
        // Without this the client refuses a plain http address, even on loopback.
        request.allow_plain_http_for_loopback = true;
        return request;
    }

    LoopbackServer m_loopback;
    std::mutex m_mutex;
    int m_status = 200;
    std::string m_body = start_answer;
    int m_requests = 0;
    std::string m_fen, m_query, m_user_agent, m_accept;
    std::optional<std::string> m_authorization;
};

TEST_F(Explorer, AsksForThePositionAndReadsTheAnswer)
{
    auto answer = openings::fetch_explorer_answer(std::string(chess::start_fen), request());
    ASSERT_TRUE(answer.answer);
    EXPECT_FALSE(answer.failure);
    EXPECT_EQ(answer.fen, chess::start_fen);
    // The reader's own result is the yardstick here; its correctness is pinned by the record tests
    // above.
    EXPECT_EQ(*answer.answer, *openings::read_book_response(start_answer));
    EXPECT_EQ(m_query,
        "/masters?fen=rnbqkbnr%2Fpppppppp%2F8%2F8%2F8%2F8%2FPPPPPPPP%2FRNBQKBNR%20w%20KQkq%20-%200%"
        "201");
    EXPECT_EQ(m_fen, chess::start_fen);
    EXPECT_EQ(m_user_agent, "Tarnwick/1.0");
    EXPECT_EQ(m_accept, "application/json");
    EXPECT_FALSE(m_authorization);
}

TEST_F(Explorer, SendsTheTrimmedTokenAndNoHeaderForABlankOne)
{
    // Blanks and tabs around the token are cut before it goes into the Bearer header.
    ASSERT_TRUE(openings::query_masters_explorer(chess::start_fen, request("  lip_abc\t ")));
    EXPECT_EQ(m_authorization, "Bearer lip_abc");
    ASSERT_TRUE(openings::query_masters_explorer(chess::start_fen, request(" \t ")));
    EXPECT_FALSE(m_authorization);
    // A token with a line break would add headers of its own: refused before anything is sent.
    m_requests = 0;
    // The line break sits in the middle, where trimming cannot remove it.
    auto refused = openings::query_masters_explorer(chess::start_fen, request("lip\r\nX-Evil: 1"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ExplorerFailure::Failed);
    // The counter was set to zero just before, so this shows that no request reached the server.
    EXPECT_EQ(m_requests, 0);
}

// 401 and 429 have kinds of their own, and the 401 a message of its own. The other statuses share
// Failed and are told apart by the number and reason in the message.
TEST_F(Explorer, ToldStatusesApart)
{
    struct Case {
        int status;
        ExplorerFailure kind;
        std::string message;
    } cases[] = {
        { 401, ExplorerFailure::Unauthorized,
            "Authentication failed: API Token invalid hai. Check settings." },
        { 429, ExplorerFailure::RateLimited, "Lichess API error: 429 Too Many Requests" },
        { 404, ExplorerFailure::Failed, "Lichess API error: 404 Not Found" },
        { 500, ExplorerFailure::Failed, "Lichess API error: 500 Internal Server Error" },
    };
    for (const Case& c : cases) {
        m_status = c.status; // the JSON body must not make the answer count
        auto answer = openings::query_masters_explorer(chess::start_fen, request("tok"));
        ASSERT_FALSE(answer) << c.status;
        EXPECT_EQ(answer.error(), (openings::ExplorerError { c.kind, c.message }));
    }
    // The answer as the program takes it: absent, with the reason beside it.
    m_status = 429;
    // The position comes back with the failure, so a caller can tell which request it belongs to.
    auto limited = openings::fetch_explorer_answer("8/8/8/8/8/8/8/K6k w - - 0 1", request());
    EXPECT_EQ(limited.fen, "8/8/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_FALSE(limited.answer);
    EXPECT_EQ(limited.failure, ExplorerFailure::RateLimited);
    // A success status with an empty body still fails, since empty text is not an answer.
    m_status = 204;
    auto empty = openings::query_masters_explorer(chess::start_fen, request());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind, ExplorerFailure::Failed);
    m_status = 200;
    // Status 200 is not enough either: the move lacks its san, so the reader refuses the body.
    m_body = R"({"moves": [{"uci": "e2e4"}]})";
    EXPECT_FALSE(openings::query_masters_explorer(chess::start_fen, request()));
}

// Goes through three requests in turn: a redirect to another host, plain http without permission,
// and a server that never replies in time.
TEST(ExplorerTransport, ARedirectElsewhereGetsNoTokenAndAStallTimesOut)
{
    LoopbackServer other;
    std::optional<std::string> seen_authorization;
    bool reached = false;
    other.server().Get(
        "/masters", [&](const httplib::Request& request, httplib::Response& response) {
            reached = true;
            if (request.has_header("Authorization"))
                seen_authorization = request.get_header_value("Authorization");
            response.set_content("{}", "application/json");
        });
    other.start();
    LoopbackServer first;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    first.server().Get(
        "/masters", [&](const httplib::Request& request, httplib::Response& response) {
            response.set_redirect(
                "http://localhost:" + std::to_string(other.port()) + request.target);
        });
    first.server().Get("/hang/masters", [&](const httplib::Request&, httplib::Response&) {
        // Holds the reply back until the test sets released; the predicate keeps a spurious
        // wake-up from ending the wait early.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
    });
    first.start();

    openings::ExplorerRequest request;
    request.base = "http://127.0.0.1:" + std::to_string(first.port());
    request.token = "secret";
    request.allow_plain_http_for_loopback = true;
    auto answer = openings::query_masters_explorer(chess::start_fen, request);
    // The redirect is followed and the other server's empty object is a valid answer. What must
    // not travel along is the token.
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_TRUE(reached);
    EXPECT_FALSE(seen_authorization);

    // Plain http reaches no server unless a test allows it for loopback.
    request.allow_plain_http_for_loopback = false;
    // Cleared because the redirect set it; otherwise the check below would see the earlier visit.
    reached = false;
    request.base = "http://127.0.0.1:" + std::to_string(other.port());
    EXPECT_FALSE(openings::query_masters_explorer(chess::start_fen, request));
    EXPECT_FALSE(reached);

    request.allow_plain_http_for_loopback = true;
    // The client appends /masters to the base, so this prefix leads to the /hang/masters route.
    request.base = "http://127.0.0.1:" + std::to_string(first.port()) + "/hang";
    // The handler does not answer by itself, so this limit is what ends the request; one second
    // keeps the test short.
    request.stall_timeout = std::chrono::seconds(1);
    auto stalled = openings::query_masters_explorer(chess::start_fen, request);
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error().kind, ExplorerFailure::Failed);
    {
        // Changed under the mutex so that the waiting handler cannot miss it between testing the
        // predicate and going to sleep. Once woken, the handler returns and its server thread is
        // free again.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
}

}
