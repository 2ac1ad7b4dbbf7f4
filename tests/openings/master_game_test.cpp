// Downloading a top game from a game export on the loopback interface.
#include <gtest/gtest.h>

#include <mutex>
#include "net/loopback_server.h"
#include "openings/master_game.h"

namespace {

// Stands in for the game export over real HTTP: the handler records each request and answers with
// whatever status, body and content type the fields hold at that moment. A test therefore changes
// those fields first, then passes request() to fetch_lichess_game and checks the result or the
// recorded requests.
struct GameExport {
    LoopbackServer loopback;
    std::mutex mutex;
    std::vector<httplib::Request> requests;
    int status = 200;
    std::string body = "[Event \"Masters\"]\n\n1. e4 e5 1-0\n";
    std::string content_type = "application/x-chess-pgn";

    GameExport()
    {
        // The pattern takes any text after the prefix, so an oddly escaped id still reaches the
        // handler instead of the server's own 404.
        loopback.server().Get(R"(/game/export/.*)",
            [this](const httplib::Request& request, httplib::Response& response) {
                // Handlers run on the server's thread, so the list is shared with the test's
                // thread.
                std::lock_guard lock(mutex);
                requests.push_back(request);
                response.status = status;
                response.set_content(body, content_type.c_str());
            });
        loopback.start();
    }
    openings::GameExportRequest request() const
    {
        openings::GameExportRequest request;
        request.base = loopback.url("");
        request.allow_plain_http_for_loopback = true;
        return request;
    }
};

TEST(MasterGameDownload, AsksTheExportAddressWithItsUserAgent)
{
    GameExport server;
    auto pgn = openings::fetch_lichess_game("Ab3/x y?#é", server.request());
    ASSERT_TRUE(pgn);
    EXPECT_EQ(*pgn, server.body);
    // Taken only after the fetch has returned; held during it, the handler would block on the same
    // mutex and no answer would come.
    std::lock_guard lock(server.mutex);
    ASSERT_EQ(server.requests.size(), 1u);
    // The target is the raw request line's text, still escaped: é appears as its two UTF-8 bytes,
    // %C3%A9.
    const httplib::Request& request = server.requests[0];
    // The id stays one path segment whatever it holds.
    EXPECT_EQ(request.target, "/game/export/Ab3%2Fx%20y%3F%23%C3%A9?clocks=false&evals=false");
    EXPECT_EQ(request.get_header_value("User-Agent"), "Tarnwick/1.0 (Orvel Danstrom)");
    EXPECT_FALSE(request.has_header("Authorization"));
    EXPECT_EQ(openings::game_export_url("https://h", "abcd1234"),
        "https://h/game/export/abcd1234?clocks=false&evals=false");
}

TEST(MasterGameDownload, ReadsTheBodyInTheCharacterSetItNames)
{
    // The byte FF can't occur in UTF-8, so it becomes U+FFFD, written EF BF BD; a type without a
    // charset leaves UTF-8 text unchanged.
    struct Case {
        std::string content_type, body, text;
    } cases[] = {
        { "application/x-chess-pgn; charset=ISO-8859-1", "[White \"M\xFCller\"]",
            "[White \"Müller\"]" },
        { "text/plain; charset=\"latin1\"", "\xE9", "é" },
        { "application/x-chess-pgn", "[White \"Müller\"]", "[White \"Müller\"]" },
        { "text/plain; charset=utf-8", "bad \xFF byte", "bad \xEF\xBF\xBD byte" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(openings::decode_body(c.body, c.content_type), c.text) << c.content_type;

    GameExport server;
    server.body = "[White \"M\xFCller\"]\n\n1. d4 *\n";
    server.content_type = "application/x-chess-pgn; charset=ISO-8859-1";
    EXPECT_EQ(openings::fetch_lichess_game("id", server.request()),
        std::optional<std::string>("[White \"Müller\"]\n\n1. d4 *\n"));
}

TEST(MasterGameDownload, NoGameOnAFailedStatusOrNoConnection)
{
    GameExport server;
    server.status = 404;
    // A non-empty body shows that the status alone rules out a game.
    server.body = "Not found";
    EXPECT_FALSE(openings::fetch_lichess_game("gone", server.request()));

    // Built while the server still runs, so it keeps an address where nothing listens after
    // stop().
    openings::GameExportRequest nowhere = server.request();
    server.loopback.stop();
    EXPECT_FALSE(openings::fetch_lichess_game("id", nowhere));
    // The export is reached over https only.
    openings::GameExportRequest plain;
    plain.base = "http://example.org";
    EXPECT_FALSE(openings::fetch_lichess_game("id", plain));
}

}
