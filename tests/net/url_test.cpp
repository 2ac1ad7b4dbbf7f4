/*
 * Checks the address helpers against literal inputs: percent-encoding, origin comparison, loopback
 * detection and status lines. No server runs and the tests share no state, so they can run in any
 * order.
 */
#include "net/url.h"

#include <string>
#include <gtest/gtest.h>

TEST(Url, EncodesEverythingButUnreservedCharacters)
{
    struct Case {
        std::string text;
        std::string encoded;
    };
    // Input counts as raw text, so an existing % is encoded again: "%20" becomes "%2520". Encoding
    // goes byte by byte, which turns the two UTF-8 bytes of ü into %C3%BC.
    const Case cases[] = {
        { "Magnus_Carlsen-1.0~", "Magnus_Carlsen-1.0~" },
        { " a b ", "%20a%20b%20" },
        { "../admin", "..%2Fadmin" },
        { "x?max=1&color=white#top", "x%3Fmax%3D1%26color%3Dwhite%23top" },
        { "a+b%20", "a%2Bb%2520" },
        { "Jürgen", "J%C3%BCrgen" },
        { std::string("a\0b\r\n", 5), "a%00b%0D%0A" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            "rnbqkbnr%2Fpppppppp%2F8%2F8%2F8%2F8%2FPPPPPPPP%2FRNBQKBNR%20w%20KQkq%20-%200%201" },
    };
    for (const auto& [text, encoded] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(net::encode_path_segment(text), encoded);
        EXPECT_EQ(net::encode_query_value(text), encoded);
    }
}

TEST(Url, OriginsTellServersApart)
{
    auto origin = net::origin_of("HTTPS://Explorer.Example.org/masters?fen=x");
    ASSERT_TRUE(origin);
    // Scheme and host are lower-cased, and the missing port becomes 443, the default for https.
    EXPECT_EQ(*origin, (net::Origin { "https", "explorer.example.org", 443 }));
    EXPECT_EQ(net::origin_of("http://127.0.0.1:8080/a"), net::origin_of("http://127.0.0.1:8080/b"));
    EXPECT_NE(net::origin_of("http://127.0.0.1:8080/a"), net::origin_of("http://127.0.0.1:8081/a"));
    EXPECT_NE(net::origin_of("https://a.example/"), net::origin_of("https://b.example/"));
    EXPECT_NE(net::origin_of("https://a.example/"), net::origin_of("http://a.example/"));
    for (const char* bad : { "", "no address", "/relative/path", "https://" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(net::origin_of(bad));
    }
}

TEST(Url, KnowsLoopbackHosts)
{
    for (const char* host : { "localhost", "127.0.0.1", "127.1.2.3", "[::1]" })
        EXPECT_TRUE(net::is_loopback_host(host)) << host;
    // Near misses: a loopback address as the start of a longer name, a part above 255, and only
    // three parts.
    for (const char* host : { "example.com", "127.0.0.1.example.com", "128.0.0.1", "127.0.0.256",
             "127.0.0", "localhost.example", "" })
        EXPECT_FALSE(net::is_loopback_host(host)) << host;
}

TEST(Url, StatusLinesCarryTheReasonPhrase)
{
    EXPECT_EQ(net::status_line(404), "404 Not Found");
    EXPECT_EQ(net::status_line(429), "429 Too Many Requests");
    EXPECT_EQ(net::status_line(401), "401 Unauthorized");
    // An unknown code keeps its number and gets a placeholder phrase instead of failing.
    EXPECT_EQ(net::status_line(599), "599 <unknown status code>");
}
