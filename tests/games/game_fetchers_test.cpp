/*
 * Runs the two game fetchers against a local HTTP server and checks the requests they send, the
 * text they return and the file they leave behind. A test first registers its answers with serve()
 * or hang(), then starts the server and fetches into a folder of its own. Handlers run on server
 * threads and record requests under a mutex, which the test thread takes as well to read them.
 * Failures matter as much as successes: the result has to be empty and an earlier file untouched.
 */
#include "games/game_fetchers.h"

#include <unistd.h>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "base/files.h"
#include "net/loopback_server.h"
#include "openings/scrambled.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const game_a = "[Event \"A\"]\n[White \"Ann Example\"]\n\n1. e4 e5 1-0\n";
const char* const game_b = "[Event \"B\"]\n[White \"Ann Example\"]\n\n1. d4 d5 0-1\n";

// A missing file gives a text that no test expects as content, so a failed comparison shows it
// plainly and nothing throws.
std::string read(const fs::path& path)
{
    return base::read_whole_file(path).value_or("(missing)");
}

// A loopback server standing in for both services, recording every request.
struct Services : testing::Test {
    LoopbackServer loopback;
    std::mutex mutex;
    std::vector<httplib::Request> requests;
    std::atomic<bool> released { false };
    fs::path folder;

    void SetUp() override
    {
        folder = fs::temp_directory_path()
            / ("tnk_fetchers_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The flag goes up before the server stops: a handler still in hang() would otherwise go
        // on sleeping during the shutdown.
        released = true;
        loopback.stop();
        fs::remove_all(folder);
    }

    // Serves `path` with the status and body, recording the request.
    void serve(const std::string& path, int status, std::string body)
    {
        // httplib takes the path as a pattern, so "(.*)" matches any user. The handler runs after
        // serve() has returned, hence the body is moved into it and not referred to.
        loopback.server().Get(path,
            [this, status, body = std::move(body)](
                const httplib::Request& request, httplib::Response& response) {
                {
                    std::lock_guard lock(mutex);
                    requests.push_back(request);
                }
                response.status = status;
                response.set_content(body, "text/plain");
            });
    }
    // Accepts the request and never answers until the test ends.
    void hang(const std::string& path)
    {
        loopback.server().Get(path, [this](const httplib::Request&, httplib::Response& response) {
            while (!released)
                std::this_thread::sleep_for(10ms);
            response.set_content("too late", "text/plain");
        });
    }

    games::GameServices services()
    {
        games::GameServices services;
        services.lichess_base = loopback.url("");
        services.chesscom_base = loopback.url("");
        services.allow_plain_http_for_loopback = true;
        // Short timeouts keep the silent cases quick: the stall limit of one second ends a request
        // to hang().
        services.connect_timeout = 2000ms;
        services.stall_timeout = 1s;
        return services;
    }
    std::vector<std::string> paths()
    {
        // Targets are copied under the lock and stay as they were sent, percent-encoded and with
        // the query.
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& request : requests)
            out.push_back(request.target);
        return out;
    }
};

using LichessFetcher = Services;
using ChessComFetcher = Services;

TEST_F(LichessFetcher, AsksForTheNamedUsersGamesAndKeepsTheAnswerByteForByte)
{
    // Mixed line endings, so any tidying of the text on its way to the caller or the file would
    // show.
    const std::string body = std::string(game_a) + "\n" + game_b + "\r\n";
    serve(R"(/api/games/user/(.*))", 200, body);
    loopback.start();

    // The '/' in the name must become %2F, or the service would see an extra path segment; the
    // space becomes %20.
    auto fetched = games::fetch_lichess_games("ann ex/ample", "white", services(), folder);
    ASSERT_TRUE(fetched.pgn);
    EXPECT_EQ(*fetched.pgn, body);
    EXPECT_TRUE(fetched.written);
    EXPECT_EQ(read(folder / "LichessWhite.pgn"), body);
    EXPECT_FALSE(fs::exists(folder / "LichessBlack.pgn"));
    {
        // The inner block gives up the lock before the next fetch. The handler needs the same
        // mutex to record that request and could not answer while the test held it.
        std::lock_guard lock(mutex);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, "/api/games/user/ann%20ex%2Fample?max=1000&color=white");
        EXPECT_EQ(requests[0].get_header_value("User-Agent"), "Tarnwick/1.0");
        EXPECT_EQ(requests[0].get_header_value("Accept"), "application/x-chess-pgn");
    }

    // Any colour text other than exactly "white" keeps Black's file.
    auto black = games::fetch_lichess_games("ann", "White", services(), folder);
    EXPECT_TRUE(black.pgn && black.written);
    EXPECT_EQ(read(folder / "LichessBlack.pgn"), body);
    EXPECT_EQ(paths().back(), "/api/games/user/ann?max=1000&color=White");
}

TEST_F(LichessFetcher, AnErrorTextWithASuccessStatusIsStillHandedOn)
{
    // The status decides, not the content: this text is no PGN, yet it is returned and written to
    // the file.
    serve(R"(/api/games/user/(.*))", 200, "No such user\n");
    loopback.start();
    auto fetched = games::fetch_lichess_games("nobody", "black", services(), folder);
    EXPECT_EQ(fetched.pgn, std::optional<std::string>("No such user\n"));
    EXPECT_EQ(read(folder / "LichessBlack.pgn"), "No such user\n");
}

TEST_F(LichessFetcher, FailuresEndWithNothingAndKeepTheLastGoodFile)
{
    ASSERT_TRUE(base::write_file_atomically(folder / "LichessWhite.pgn", game_a));
    serve("/api/games/user/blank", 200, " \r\n\t \n");
    serve("/api/games/user/missing", 404, "<html>Not Found</html>");
    serve("/api/games/user/broken", 500, game_b);
    // \xe9 followed by a quote is not valid UTF-8, so this answer is refused in spite of its
    // status 200, as is the one holding only white space.
    serve("/api/games/user/latin1", 200, "[White \"Jos\xe9\"]\n\n1. e4 *\n");
    hang("/api/games/user/silent");
    loopback.start();

    for (const char* user : { "blank", "missing", "broken", "latin1", "silent" }) {
        auto started = std::chrono::steady_clock::now();
        auto fetched = games::fetch_lichess_games(user, "white", services(), folder);
        EXPECT_FALSE(fetched.pgn) << user;
        EXPECT_FALSE(fetched.written) << user;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << user;
        EXPECT_EQ(read(folder / "LichessWhite.pgn"), game_a) << user;
    }
    // Nothing listens at the address any more.
    auto gone = services();
    // The handler for "silent" may still be sleeping, so it is let go before the stop.
    released = true;
    loopback.stop();
    EXPECT_FALSE(games::fetch_lichess_games("blank", "white", gone, folder).pgn);
}

TEST_F(LichessFetcher, AnAcceptValueWithAControlCharacterFailsTheRequest)
{
    net::RequestOptions options;
    games::set_accept_header(options, "application/x-chess-pgn");
    EXPECT_EQ(options.accept, "application/x-chess-pgn");

    serve("/any", 200, game_a);
    loopback.start();
    options.allow_plain_http_for_loopback = true;
    EXPECT_TRUE(net::get(loopback.url("/any"), options));
    // CR and LF would end the header line and start another; 0x7f and 0x01 are further control
    // characters. set_accept_header() reports nothing for them, it is net::get() that fails.
    for (const char* value : { "text/plain\r\nX-Injected: 1", "text/\x7f", "a\x01" }) {
        games::set_accept_header(options, value);
        EXPECT_FALSE(net::get(loopback.url("/any"), options)) << value;
    }
    // A tab is the one control character that a header value may hold.
    games::set_accept_header(options, "text/plain;\tq=1");
    EXPECT_TRUE(net::get(loopback.url("/any"), options));
    // Two requests arrived, the first one and the one with the tab, so the three refused values
    // never reached the server.
    EXPECT_EQ(paths().size(), 2u);
}

TEST_F(LichessFetcher, AFileThatCannotBeWrittenStillHandsTheGamesOn)
{
    serve(R"(/api/games/user/(.*))", 200, game_a);
    loopback.start();
    // The folder does not exist, so the write fails; that shows in written, while the games are
    // still returned.
    auto fetched = games::fetch_lichess_games("ann", "white", services(), folder / "no" / "such");
    EXPECT_EQ(fetched.pgn, std::optional<std::string>(game_a));
    EXPECT_FALSE(fetched.written);
}

// One archive's JSON with games of the given (white, black, pgn) entries.
std::string archive(const std::vector<std::array<std::string, 3>>& games)
{
    // Names and games are put in as they are, so callers pass text already escaped for JSON: a
    // quote inside a game needs its backslash here to come out as a plain quote after parsing.
    std::string out = R"({"games":[)";
    for (std::size_t i = 0; i < games.size(); ++i) {
        const auto& [white, black, pgn] = games[i];
        out += (i ? "," : "") + std::string(R"({"white":{"username":")") + white
            + R"(","rating":1500},"black":{"username":")" + black + R"("},"pgn":")" + pgn
            + R"(","url":"x"})";
    }
    return out + "]}";
}

TEST_F(ChessComFetcher, WalksTheArchivesFromTheNewestAndKeepsTheUsersGames)
{
    const std::string base = loopback.url("");
    // The same server under another host name. It would answer, and its archive is last in the
    // list and so counts as the newest, but its host is not that of the configured base.
    const std::string other_host = loopback.url("/pub/player/ann/games/2024/04", "localhost");
    serve("/pub/player/Ann Ex/1/games/archives", 200, // the server matches decoded paths
        R"({"archives":[")" + base + R"(/pub/player/ann/games/2024/01",42,")" + base
            + R"(/pub/player/ann/games/2024/02",")" + base + R"(/pub/player/ann/games/2024/03",")"
            + other_host + R"("],"archives_note":null})");
    // Names match without regard to case, so "ANN EX/1" counts. In the second game the user has
    // Black while White is asked for, so it is left out.
    serve("/pub/player/ann/games/2024/01", 200,
        archive({ { "ANN EX/1", "bob", "[Event \\\"Jan\\\"]\\n1. e4 *" },
            { "bob", "ann ex/1", "[Event \\\"Jan black\\\"]\\n1. d4 *" } }));
    // A failed archive is passed over and the walk goes on to the older one.
    serve("/pub/player/ann/games/2024/02", 500, "<html>Internal error</html>");
    // Three entries to skip: a longer name that begins with the user's, a pgn that is a number,
    // and a white that is a string where an object is needed. The fourth is kept.
    serve("/pub/player/ann/games/2024/03", 200,
        R"({"games":[{"white":{"username":"Ann Ex/12"},"pgn":"[Event \"Mar other\"]"},)"
        R"({"white":{"username":"ann ex/1"},"pgn":7},{"white":"Ann Ex/1","pgn":"x"},)"
        R"({"white":{"username":"Ann Ex/1"},"pgn":"[Event \"Mar\"]\n1. c4 *"}]})");
    serve("/pub/player/ann/games/2024/04", 200,
        archive({ { "Ann Ex/1", "bob", "[Event \\\"Elsewhere\\\"]" } }));
    loopback.start();

    auto fetched = games::fetch_chesscom_games("Ann Ex/1", false, services(), folder);
    // Archives are joined newest first, March before January, and two line breaks follow each
    // game.
    const std::string expected = "[Event \"Mar\"]\n1. c4 *\n\n[Event \"Jan\"]\n1. e4 *\n\n";
    ASSERT_TRUE(fetched.pgn);
    EXPECT_EQ(*fetched.pgn, expected);
    EXPECT_TRUE(fetched.written);
    // The caller gets plain text while the file holds it scrambled; reading it back must give the
    // same text.
    EXPECT_EQ(read(folder / "ChessComWhite.dat"), openings::scramble(expected));
    EXPECT_EQ(openings::read_scrambled_file(folder / "ChessComWhite.dat"), expected);
    EXPECT_FALSE(fs::exists(folder / "ChessComBlack.dat"));

    // Newest first; the other host's archive is never asked for.
    EXPECT_EQ(paths(),
        (std::vector<std::string> { "/pub/player/Ann%20Ex%2F1/games/archives",
            "/pub/player/ann/games/2024/03", "/pub/player/ann/games/2024/02",
            "/pub/player/ann/games/2024/01" }));
    // paths() locks the mutex itself, so this lock has to come after it: one thread must not take
    // a std::mutex twice.
    std::lock_guard lock(mutex);
    for (const auto& request : requests) {
        EXPECT_EQ(request.get_header_value("User-Agent"), "Tarnwick/1.0");
        EXPECT_FALSE(request.has_header("Accept"));
    }
}

TEST_F(ChessComFetcher, StopsAtTheThousandthGameInTheMiddleOfAnArchive)
{
    const std::string base = loopback.url("");
    // The list is read from its end, so /a/3 comes first with 600 games and 400 of /a/2 fill the
    // thousand. older[399] is the 400th and the last one taken; older[400] would be number 1001.
    std::vector<std::array<std::string, 3>> newest(600, { "x", "ann", "N" });
    std::vector<std::array<std::string, 3>> older(600, { "x", "ann", "O" });
    older[399][2] = "last";
    older[400][2] = "skipped";
    serve("/pub/player/ann/games/archives", 200,
        R"({"archives":[")" + base + R"(/a/1",")" + base + R"(/a/2",")" + base + R"(/a/3"]})");
    serve("/a/3", 200, archive(newest));
    serve("/a/2", 200, archive(older));
    serve("/a/1", 200, archive({ { "x", "ann", "never" } }));
    loopback.start();

    auto fetched = games::fetch_chesscom_games("ann", true, services(), folder);
    ASSERT_TRUE(fetched.pgn);
    std::string expected;
    for (int i = 0; i < 600; ++i)
        expected += "N\n\n";
    for (int i = 0; i < 399; ++i)
        expected += "O\n\n";
    expected += "last\n\n";
    EXPECT_EQ(*fetched.pgn, expected);
    EXPECT_EQ(openings::read_scrambled_file(folder / "ChessComBlack.dat"), expected);
    EXPECT_EQ(paths().size(), 3u); // the oldest archive is not asked for
}

TEST_F(ChessComFetcher, NoGamesOfTheColourOrABrokenListEndWithNothing)
{
    const std::string base = loopback.url("");
    serve("/pub/player/empty/games/archives", 200, R"({"archives":[]})");
    serve("/pub/player/notjson/games/archives", 200, "<html>maintenance</html>");
    serve("/pub/player/wrongtype/games/archives", 200, R"({"archives":"/a/1"})");
    serve("/pub/player/unknown/games/archives", 404, R"({"code":0,"message":"not found"})");
    serve("/pub/player/ann/games/archives", 200, R"({"archives":[")" + base + R"(/a/1"]})");
    // The user has Black in the first game, and "annie" only begins with the name, so no game with
    // White is left for "ann".
    serve("/a/1", 200, archive({ { "bob", "ann", "black game" }, { "annie", "x", "not her" } }));
    hang("/pub/player/silent/games/archives");
    loopback.start();

    for (const char* user : { "empty", "notjson", "wrongtype", "unknown", "ann", "silent" }) {
        auto fetched = games::fetch_chesscom_games(user, false, services(), folder);
        EXPECT_FALSE(fetched.pgn) << user;
    }
    EXPECT_FALSE(fs::exists(folder / "ChessComWhite.dat"));
}

}
