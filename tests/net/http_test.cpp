#include "net/http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "net/loopback_server.h"

namespace {
net::RequestOptions loopback_options()
{
    net::RequestOptions options;
    options.allow_plain_http_for_loopback = true;
    return options;
}

// A bare TCP listener on 127.0.0.1, for servers that misbehave in ways cpp-httplib will not.
class RawListener {
public:
    // The zeroed address asks for port 0, so the kernel picks a free port, which getsockname reads
    // back for url(). Listening starts here, so the kernel can complete a client's connection even
    // if nothing ever calls accept.
    RawListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RawListener()
    {
        // The thread still uses m_socket, so it is joined before the socket closes. It is not
        // joinable when answer_once was never called; otherwise the join lasts until a client has
        // connected, because accept blocks.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    // Accepts one connection, reads the request head and answers `reply`, then closes.
    void answer_once(std::string reply)
    {
        // The thread owns the reply, so the caller's string may go out of scope at once. Call this
        // at most once per listener: assigning over a joinable std::thread terminates the program.
        m_thread = std::thread([this, reply = std::move(reply)] {
            int connection = ::accept(m_socket, nullptr, nullptr);
            std::string request;
            char buffer[1024];
            // The head may arrive over several reads and its closing blank line may be split
            // between two, so the search covers all the text gathered so far. The head is read
            // before replying because closing a socket with unread input can reset the connection
            // and lose the reply.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(connection, buffer, sizeof buffer);
                // Zero means the client closed its side, a negative value an error; neither will
                // ever bring the blank line.
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            (void)::write(connection, reply.data(), reply.size());
            ::close(connection);
        });
    }

private:
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Computes the body byte at an offset, so server and test agree without storing the whole body.
// 251 does not divide the 64 KiB block: 65536 % 251 = 25, so the second block starts with 25
// instead of 0, and one lost or repeated block shows up as a mismatch.
char pattern_byte(std::size_t offset)
{
    return static_cast<char>(offset % 251);
}
}

TEST(Http, GetsJsonWithTheRequestHeaders)
{
    LoopbackServer loopback;
    httplib::Headers seen;
    loopback.server().Get(
        "/version.json", [&](const httplib::Request& request, httplib::Response& response) {
            seen = request.headers;
            response.set_content(R"({"latest_version":"3.2.0"})", "application/json");
        });
    loopback.start();

    auto options = loopback_options();
    options.user_agent = "Tarnwick/1.0";
    options.accept = "application/json";
    options.bearer_token = "lip_secret";
    // The query takes no part in route matching, so /version.json?t=1 still reaches the
    // /version.json handler.
    auto response = net::get(loopback.url("/version.json?t=1"), options);
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, R"({"latest_version":"3.2.0"})");
    EXPECT_EQ(response->content_type, "application/json");
    EXPECT_TRUE(net::require_success(*response));
    // The handler filled seen on a server thread without a lock, so the server has to end before
    // the test reads it.
    loopback.stop();
    EXPECT_EQ(seen.find("User-Agent")->second, "Tarnwick/1.0");
    EXPECT_EQ(seen.find("Accept")->second, "application/json");
    // The option holds the bare token; the client puts the "Bearer " scheme in front.
    EXPECT_EQ(seen.find("Authorization")->second, "Bearer lip_secret");
}

TEST(Http, SendsNoOptionalHeadersByDefault)
{
    LoopbackServer loopback;
    httplib::Headers seen;
    loopback.server().Get("/", [&](const httplib::Request& request, httplib::Response& response) {
        seen = request.headers;
        response.set_content("ok", "text/plain");
    });
    loopback.start();
    ASSERT_TRUE(net::get(loopback.url("/"), loopback_options()));
    loopback.stop();
    // Uses count because the headers should be absent; dereferencing the result of find would be
    // invalid here.
    EXPECT_EQ(seen.count("User-Agent"), 0u);
    EXPECT_EQ(seen.count("Authorization"), 0u);
}

TEST(Http, ReportsErrorStatuses)
{
    LoopbackServer loopback;
    loopback.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("<html>no such page</html>", "text/html");
    });
    loopback.server().Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("oops", "text/plain");
    });
    loopback.start();

    struct Case {
        const char* path;
        int status;
        const char* error;
    };
    for (const auto& [path, status, error] : { Case { "/missing", 404, "HTTP 404 Not Found" },
             Case { "/broken", 500, "HTTP 500 Internal Server Error" } }) {
        SCOPED_TRACE(path);
        // A whole-body read hands back any answer; the caller decides what a status means.
        auto response = net::get(loopback.url(path), loopback_options());
        ASSERT_TRUE(response) << response.error().text();
        EXPECT_EQ(response->status, status);
        EXPECT_FALSE(response->body.empty());
        auto checked = net::require_success(*response);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().message, error);

        // A download never writes the error page into the caller's file.
        bool got_data = false;
        // Both handlers set the flag, so the test also catches a download that announces its start
        // before checking the status, when a caller might already have opened its file.
        net::DownloadHandlers handlers;
        handlers.on_start = [&](auto) -> Result<void> {
            got_data = true;
            return {};
        };
        handlers.on_data = [&](auto) -> Result<void> {
            got_data = true;
            return {};
        };
        // Unlike get, download turns the status into an error itself, with the same text as
        // require_success: /missing gives "HTTP 404 Not Found" either way.
        auto downloaded = net::download(loopback.url(path), loopback_options(), handlers);
        ASSERT_FALSE(downloaded);
        EXPECT_EQ(downloaded.error().message, error);
        EXPECT_FALSE(got_data);
    }
}

TEST(Http, BearerTokenStaysWithTheFirstServerAcrossRedirects)
{
    LoopbackServer first;
    LoopbackServer other;
    std::mutex mutex;
    std::vector<std::string> authorizations; // "<server><path>=<header>"
    // Two servers append to the one list from their own threads, hence the lock.
    auto record = [&](const std::string& server, const httplib::Request& request) {
        std::lock_guard lock(mutex);
        authorizations.push_back(
            server + request.path + "=" + request.get_header_value("Authorization"));
    };
    first.server().Get("/same", [&](const httplib::Request& request, httplib::Response& response) {
        record("first", request);
        response.set_redirect("/final");
    });
    first.server().Get("/away", [&](const httplib::Request& request, httplib::Response& response) {
        record("first", request);
        // Host name and port both differ from the first server's, although localhost leads back to
        // the same machine.
        response.set_redirect(other.url("/final", "localhost"), 307);
    });
    first.server().Get("/final", [&](const httplib::Request& request, httplib::Response& response) {
        record("first", request);
        response.set_content("first final", "text/plain");
    });
    other.server().Get("/final", [&](const httplib::Request& request, httplib::Response& response) {
        record("other", request);
        response.set_content("other final", "text/plain");
    });
    first.start();
    other.start();

    auto options = loopback_options();
    options.bearer_token = "lip_secret";
    auto same = net::get(first.url("/same"), options);
    ASSERT_TRUE(same) << same.error().text();
    EXPECT_EQ(same->body, "first final");
    // The relative /final is resolved against the first server, and the response reports the
    // address it ended at, not the one asked for.
    EXPECT_EQ(same->url, first.url("/final"));

    // The redirect's own body must not reach the download either.
    std::string streamed;
    net::DownloadHandlers handlers;
    handlers.on_data = [&](std::span<const char> piece) -> Result<void> {
        streamed.append(piece.data(), piece.size());
        return {};
    };
    auto away = net::download(first.url("/away"), options, handlers);
    ASSERT_TRUE(away) << away.error().text();
    EXPECT_EQ(streamed, "other final");

    first.stop();
    other.stop();
    // get_header_value returns an empty string for a missing header, so "other/final=" means no
    // token arrived there. The order is fixed because a redirect's target is requested only after
    // the redirecting answer.
    EXPECT_EQ(authorizations,
        (std::vector<std::string> { "first/same=Bearer lip_secret", "first/final=Bearer lip_secret",
            "first/away=Bearer lip_secret", "other/final=" }));
}

TEST(Http, RefusesEndlessAndUnsafeRedirects)
{
    LoopbackServer loopback;
    loopback.server().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop");
    });
    loopback.server().Get("/plain", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("http://example.com/");
    });
    loopback.server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });
    loopback.start();

    auto options = loopback_options();
    // /loop redirects to itself, so it exceeds whatever limit is set; 3 keeps the test short and
    // reappears in the message.
    options.max_redirects = 3;
    auto loop = net::get(loopback.url("/loop"), options);
    ASSERT_FALSE(loop);
    EXPECT_EQ(loop.error().message, "more than 3 redirects");
    // The first request is allowed in both cases, so the refusal must come from checking the
    // redirect's target too. Leave to use plain HTTP with loopback does not stretch to
    // example.com.
    for (const char* path : { "/plain", "/file" }) {
        SCOPED_TRACE(path);
        auto redirected = net::get(loopback.url(path), options);
        ASSERT_FALSE(redirected);
        EXPECT_NE(
            redirected.error().message.find("redirected to a refused address"), std::string::npos);
    }
}

TEST(Http, FetchesOutsideHostsOnlyOverHttps)
{
    LoopbackServer loopback;
    std::atomic<int> requests = 0;
    loopback.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("ok", "text/plain");
    });
    loopback.start();

    // Each address is tried with and without the loopback option. The ftp entry shows that a
    // loopback host does not excuse a scheme other than http or https.
    const std::string refused_anyway[]
        = { "http://example.com/", "ftp://127.0.0.1/", "file:///etc/passwd", "not an address", "" };
    for (const auto& url : refused_anyway) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(net::get(url, loopback_options()));
        EXPECT_FALSE(net::get(url));
    }
    // Without the test-only option even loopback must speak TLS.
    EXPECT_FALSE(net::get(loopback.url("/")));
    loopback.stop();
    EXPECT_EQ(requests, 0);
}

TEST(Http, RefusesAServerWhoseCertificateItCannotVerify)
{
    // A self-signed certificate for 127.0.0.1, made for this test only.
    char folder_pattern[] = "/tmp/net-tls-XXXXXX";
    // mkdtemp replaces the Xs in place, so the pattern has to be a writable array rather than a
    // literal.
    std::string folder = ::mkdtemp(folder_pattern);
    std::string cert = folder + "/cert.pem";
    std::string key = folder + "/key.pem";
    // The subjectAltName matches the address requested, which leaves the unknown issuer as the
    // reason to refuse. With -nodes the key has no passphrase, and the server is given none.
    std::string command
        = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1"
          " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout "
        + key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    LoopbackServer loopback(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
    std::atomic<int> requests = 0;
    loopback.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("ok", "text/plain");
    });
    loopback.start();
    const std::string url = "https://127.0.0.1:" + std::to_string(loopback.port()) + "/";
    auto response = net::get(url);
    loopback.stop();
    // Comes before the assertions because a failing ASSERT returns from the test and would leave
    // the folder behind.
    std::filesystem::remove_all(folder);
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().message.find("certificate"), std::string::npos)
        << response.error().message;
    // The TLS handshake comes before any HTTP, so a refused certificate means the handler never
    // runs.
    EXPECT_EQ(requests, 0);
}

TEST(Http, RefusesHeaderValuesWithControlCharactersBeforeSending)
{
    LoopbackServer loopback;
    std::atomic<int> requests = 0;
    loopback.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("ok", "text/plain");
    });
    loopback.start();

    // Covers CR LF, a lone LF, NUL, DEL (0x7f) and ESC (0x1b). The NUL case passes its length, 7,
    // because a plain literal would end at the NUL and give "lip_a", an acceptable token.
    const std::string tokens[] = { "lip_a\r\nX-Injected: 1", "lip_a\nb", std::string("lip_a\0b", 7),
        "lip\x7f", "lip\x1b" };
    for (const auto& token : tokens) {
        auto options = loopback_options();
        options.bearer_token = token;
        auto response = net::get(loopback.url("/"), options);
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().message, "the API token holds a control character");
    }
    auto options = loopback_options();
    options.accept = "text/plain\r\nX-Injected: 1";
    EXPECT_FALSE(net::get(loopback.url("/"), options));

    // A tab is a legal field character.
    options = loopback_options();
    options.user_agent = "Agent\t1";
    EXPECT_TRUE(net::get(loopback.url("/"), options));
    loopback.stop();
    // Of the seven calls, five with bad tokens, one with a bad Accept and one with a tab, only the
    // last reaches the server.
    EXPECT_EQ(requests, 1);
}

TEST(Http, ReadsChunkedBodiesWithoutAStatedLength)
{
    LoopbackServer loopback;
    loopback.server().Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/plain", [](std::size_t, httplib::DataSink& sink) {
                for (const char* chunk : { "[Event \"A\"]\n", "\n1. e4 e5 ", "*\n" })
                    sink.write(chunk, std::strlen(chunk));
                sink.done();
                return true;
            });
    });
    loopback.start();

    auto response = net::get(loopback.url("/chunked"), loopback_options());
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->body, "[Event \"A\"]\n\n1. e4 e5 *\n");

    // The outer optional tells whether on_start ran, the inner one whether it was given a length.
    // A single optional would look the same for "never called" and "length unknown".
    std::optional<std::optional<std::uint64_t>> announced;
    std::uint64_t last_received = 0;
    net::DownloadHandlers handlers;
    handlers.on_start = [&](std::optional<std::uint64_t> length) -> Result<void> {
        announced = length;
        return {};
    };
    handlers.on_progress = [&](std::uint64_t received, std::optional<std::uint64_t> length) {
        last_received = received;
        EXPECT_FALSE(length);
    };
    auto summary = net::download(loopback.url("/chunked"), loopback_options(), handlers);
    ASSERT_TRUE(summary) << summary.error().text();
    ASSERT_TRUE(announced);
    EXPECT_FALSE(*announced);
    // The three chunks hold 12, 10 and 2 bytes; the chunk framing is not counted.
    EXPECT_EQ(summary->received, 24u);
    EXPECT_EQ(last_received, 24u);
}

// GoogleTest builds a new fixture for each test, so each one gets its own server and port.
class LargeDownload : public ::testing::Test {
protected:
    static constexpr std::size_t size = 50u * 1024 * 1024;

    void SetUp() override
    {
        m_loopback.server().Get(
            "/big.zst", [](const httplib::Request&, httplib::Response& response) {
                response.set_content_provider(size, "application/octet-stream",
                    [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                        // The server calls this repeatedly with the next offset and the length
                        // still to send. Capping a block at 64 KiB spreads the 52,428,800 bytes
                        // over 800 calls.
                        std::vector<char> block(std::min<std::size_t>(length, 64 * 1024));
                        for (std::size_t i = 0; i < block.size(); ++i)
                            block[i] = pattern_byte(offset + i);
                        // A failed write returns false and ends the body, which is how the server
                        // lets go when a client leaves early.
                        return sink.write(block.data(), block.size());
                    });
            });
        m_loopback.start();
    }

    LoopbackServer m_loopback;
};

TEST_F(LargeDownload, StreamsEveryByteWithProgress)
{
    std::uint64_t offset = 0;
    bool intact = true;
    std::uint64_t last_progress = 0;
    bool progress_in_order = true;
    std::optional<std::uint64_t> announced;
    net::DownloadHandlers handlers;
    handlers.on_start = [&](std::optional<std::uint64_t> length) -> Result<void> {
        announced = length;
        return {};
    };
    handlers.on_data = [&](std::span<const char> piece) -> Result<void> {
        // The && skips offset++ once intact is false, so after a mismatch offset stays one past
        // the first wrong byte and the size check fails as well.
        for (char byte : piece)
            intact = intact && byte == pattern_byte(offset++);
        return {};
    };
    handlers.on_progress = [&](std::uint64_t received, std::optional<std::uint64_t> length) {
        // Strictly rising counts are required, so a repeated report fails too. An empty length
        // compares unequal to size, and one bad report keeps the flag false.
        progress_in_order = progress_in_order && received > last_progress && length == size;
        last_progress = received;
    };
    auto summary = net::download(m_loopback.url("/big.zst"), loopback_options(), handlers);
    ASSERT_TRUE(summary) << summary.error().text();
    EXPECT_EQ(announced, size);
    EXPECT_EQ(summary->received, size);
    EXPECT_EQ(summary->content_length, size);
    EXPECT_EQ(offset, size);
    EXPECT_TRUE(intact);
    EXPECT_TRUE(progress_in_order);
    EXPECT_EQ(last_progress, size);
}

TEST_F(LargeDownload, StopsHalfwayWhenCancelled)
{
    std::stop_source stop;
    std::uint64_t written = 0;
    std::uint64_t pieces_after_stop = 0;
    net::DownloadHandlers handlers;
    handlers.on_data = [&](std::span<const char> piece) -> Result<void> {
        if (stop.stop_requested())
            ++pieces_after_stop;
        written += piece.size();
        return {};
    };
    handlers.on_progress = [&](std::uint64_t received, auto) {
        // Stops from inside a callback, at 26,214,400 bytes or just past it. Later reports may ask
        // again, which has no further effect.
        if (received >= size / 2)
            stop.request_stop();
    };
    auto summary
        = net::download(m_loopback.url("/big.zst"), loopback_options(), handlers, stop.get_token());
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().message, "cancelled");
    EXPECT_GE(written, size / 2);
    EXPECT_LT(written, size);
    EXPECT_LE(pieces_after_stop, 64u); // what one read of curl's buffer may still hold
}

TEST_F(LargeDownload, EndsWithTheHandlersError)
{
    int pieces = 0;
    net::DownloadHandlers handlers;
    handlers.on_data = [&](auto) -> Result<void> {
        if (++pieces == 3)
            return fail("Error writing to the archive");
        return {};
    };
    auto summary = net::download(m_loopback.url("/big.zst"), loopback_options(), handlers);
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().message, "Error writing to the archive");
    // A count of exactly 3 shows that on_data is not called again after it has failed.
    EXPECT_EQ(pieces, 3);
}

TEST(Http, TruncatedBodyIsAnError)
{
    RawListener listener;
    // Promises 100 bytes but sends 9 before closing, so the status is fine and only the length
    // gives the cut away.
    listener.answer_once(
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part");
    net::DownloadHandlers handlers;
    auto summary = net::download(listener.url(), loopback_options(), handlers);
    EXPECT_FALSE(summary);
}

TEST(Http, GivesUpOnAServerThatNeverAnswers)
{
    RawListener listener; // accepts at the kernel level, never reads or writes
    auto options = loopback_options();
    // The connection itself succeeds, so it is the silence afterwards that has to run into this
    // limit.
    options.low_speed_time = std::chrono::seconds(1);
    auto response = net::get(listener.url(), options);
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().message.find("Timeout"), std::string::npos)
        << response.error().message;
}

TEST(Http, StopRequestEndsAWaitForAnAnswer)
{
    LoopbackServer loopback;
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
    loopback.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        response.set_content("late", "text/plain");
    });
    loopback.start();

    // Without curl's once-a-second speed check only the wake-up can end the wait early: a
    // missed one would wait out the ten-second poll.
    auto options = loopback_options();
    options.low_speed_limit = 0;
    std::stop_source stop;
    // launch::async puts the request on its own thread, leaving this one free to ask for the stop.
    auto pending = std::async(std::launch::async,
        [&] { return net::get(loopback.url("/slow"), options, stop.get_token()); });
    {
        // Waits until the handler has the request, so the stop falls in the wait for an answer and
        // not while connecting. The predicate also covers a request that arrived before this wait
        // began.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(2), [&] { return arrived; }));
    }
    const auto stopped_at = std::chrono::steady_clock::now();
    stop.request_stop();
    auto response = pending.get();
    const auto waited = std::chrono::steady_clock::now() - stopped_at;
    {
        // Released only after get() has returned, so the late answer cannot be what ended the
        // wait. Without it the handler would block for ever, and the server's shutdown with it.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message, "cancelled");
    EXPECT_LT(waited, std::chrono::seconds(5)); // room for a loaded machine
}
