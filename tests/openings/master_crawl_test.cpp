// The crawl against a masters explorer on the loopback interface, on a fake clock: what it asks
// for and in which order, the pause before each request, and how it stops.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>
#include <fmt/format.h>
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "net/loopback_server.h"
#include "openings/master_crawl.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using openings::LichessBookResponse;

const std::string start_key = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The first three legal moves of the position, as this explorer's answer names them.
std::vector<std::string> first_moves(const std::string& fen)
{
    std::vector<std::string> moves;
    auto position = chess::parse_fen(fen);
    for (chess::Move move : chess::legal_moves(*position))
        if (moves.size() < 3)
            moves.push_back(chess::to_uci(move));
    return moves;
}

LichessBookResponse answer_for(const std::string& fen)
{
    LichessBookResponse answer;
    for (const std::string& uci : first_moves(fen))
        answer.moves.push_back({ uci, uci, 1, 1, 1, std::nullopt });
    return answer;
}

// An explorer that answers every position with its first three legal moves, records each
// request with the fake time it came at, and refuses the positions it is told to.
struct Explorer {
    LoopbackServer loopback;
    runtime::FakeClock clock;
    std::mutex mutex;
    std::vector<std::string> asked;
    std::vector<runtime::Clock::time_point> times;
    std::vector<std::string> tokens;
    std::map<std::string, int> refused; // position key to status
    std::string retry_after;
    int in_flight = 0, most_in_flight = 0;

    Explorer()
    {
        loopback.server().Get(
            "/masters", [this](const httplib::Request& request, httplib::Response& response) {
                std::string fen = request.get_param_value("fen");
                int status = 200;
                {
                    std::lock_guard lock(mutex);
                    most_in_flight = std::max(most_in_flight, ++in_flight);
                    asked.push_back(fen);
                    times.push_back(clock.now());
                    tokens.push_back(request.get_header_value("Authorization"));
                    if (auto it = refused.find(fen); it != refused.end())
                        status = it->second;
                }
                response.status = status;
                if (status == 429 && !retry_after.empty())
                    response.set_header("Retry-After", retry_after);
                std::string body = "{\"moves\":[";
                for (const std::string& uci : first_moves(fen))
                    body += fmt::format("{}{{\"uci\":\"{}\",\"san\":\"{}\",\"white\":1}}",
                        body.back() == '[' ? "" : ",", uci, uci);
                response.set_content(body + "]}", "application/json");
                std::lock_guard lock(mutex);
                --in_flight;
            });
        loopback.start();
    }

    std::size_t requests()
    {
        std::lock_guard lock(mutex);
        return asked.size();
    }
};

struct Crawl {
    Explorer explorer;
    std::string token = "first";
    std::mutex token_mutex;
    fs::path folder;
    std::shared_ptr<openings::MasterCacheWriter> cache;
    std::unique_ptr<openings::MasterCrawl> crawl;

    ~Crawl()
    {
        crawl.reset();
        cache.reset();
        fs::remove_all(folder);
    }

    Crawl()
    {
        folder = fs::temp_directory_path()
            / ("openings-crawl-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        cache = std::make_shared<openings::MasterCacheWriter>(folder / "megadatabase.json");
        openings::CrawlOptions options;
        options.request.base = explorer.loopback.url("");
        options.request.allow_plain_http_for_loopback = true;
        options.token = [this] {
            std::lock_guard lock(token_mutex);
            return token;
        };
        options.clock = &explorer.clock;
        crawl = std::make_unique<openings::MasterCrawl>(cache, options);
    }

    // Lets fake time pass, 150 ms whenever the crawl waits, until it has nothing left to do.
    // A pause that has passed ends in a request, so time moves on once the request of the last
    // pause has come (or, when a replaced crawl's pause was the one seen, after a short while).
    void run()
    {
        auto give_up = std::chrono::steady_clock::now() + 30s;
        while (!crawl->wait_idle(0ms)) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the crawl never ended";
            if (!explorer.clock.wait_for_sleepers(1, 20ms))
                continue;
            std::size_t asked = explorer.requests();
            explorer.clock.advance(150ms);
            auto until = std::chrono::steady_clock::now() + 500ms;
            while (explorer.requests() == asked && !crawl->wait_idle(1ms)
                && std::chrono::steady_clock::now() < until) { }
        }
        EXPECT_LE(explorer.most_in_flight, 1);
    }
};

// What the crawl should ask, worked out here: breadth first to depth 3, the first three moves
// of each answer, each position once, nothing below a refused one.
std::vector<std::string> expected_requests(
    const std::string& root, bool root_cached, const std::set<std::string>& refused = {})
{
    std::vector<std::string> asked;
    std::set<std::string> seen;
    std::deque<std::pair<std::string, int>> queue { { root, 0 } };
    while (!queue.empty()) {
        auto [fen, depth] = queue.front();
        queue.pop_front();
        if (depth > 3)
            continue;
        if (!(fen == root && root_cached) && !seen.contains(fen)) {
            asked.push_back(fen);
            if (refused.contains(fen))
                continue;
        }
        seen.insert(fen);
        auto position = *chess::parse_fen(fen);
        for (const std::string& uci : first_moves(fen)) {
            chess::Position next = position;
            chess::make_move(next, *chess::parse_uci(position, uci));
            queue.emplace_back(chess::to_fen(next, chess::Counters::Reset), depth + 1);
        }
    }
    return asked;
}

TEST(MasterCrawl, AsksBreadthFirstOncePerPosition150msApart)
{
    Crawl c;
    c.cache->store(start_key, answer_for(start_key));
    c.crawl->start(start_key);
    c.run();
    std::vector<std::string> expected = expected_requests(start_key, true);
    // 3 at depth 1, at most 9 at depth 2 and 27 at depth 3; some positions of depth 3 are
    // reached along two paths and asked once.
    EXPECT_LT(expected.size(), 39u);
    EXPECT_GT(expected.size(), 12u);
    std::lock_guard lock(c.explorer.mutex);
    EXPECT_EQ(c.explorer.asked, expected);
    for (std::size_t i = 0; i < c.explorer.times.size(); ++i)
        EXPECT_EQ(c.explorer.times[i] - runtime::Clock::time_point {}, (i + 1) * 150ms) << i;
    EXPECT_EQ(c.explorer.tokens.front(), "Bearer first");
    // Every answer went to the cache file.
    for (const std::string& fen : expected)
        EXPECT_TRUE(c.cache->find(fen)) << fen;
}

TEST(MasterCrawl, AFailedPositionPrunesWhatLiesBelowIt)
{
    Crawl c;
    std::string failing = *openings::fen_after_move(start_key, first_moves(start_key)[1]);
    c.explorer.refused[failing] = 500;
    c.crawl->start(start_key); // the root is not cached: it is asked first
    c.run();
    std::lock_guard lock(c.explorer.mutex);
    EXPECT_EQ(c.explorer.asked, expected_requests(start_key, false, { failing }));
    EXPECT_EQ(c.explorer.asked.front(), start_key);
}

TEST(MasterCrawl, A401StopsCrawlingUntilTheTokenChanges)
{
    Crawl c;
    std::string second = *openings::fen_after_move(start_key, first_moves(start_key)[0]);
    c.explorer.refused[second] = 401;
    c.crawl->start(start_key);
    c.run();
    EXPECT_EQ(c.explorer.requests(), 2u); // the root, then the refused one

    c.crawl->start(*openings::fen_after_move(start_key, first_moves(start_key)[2]));
    c.run();
    EXPECT_EQ(c.explorer.requests(), 2u);

    {
        std::lock_guard lock(c.token_mutex);
        c.token = "second";
    }
    c.explorer.refused.clear();
    c.crawl->start(second);
    c.run();
    EXPECT_GT(c.explorer.requests(), 3u);
    std::lock_guard lock(c.explorer.mutex);
    EXPECT_EQ(c.explorer.tokens.back(), "Bearer second");
}

TEST(MasterCrawl, A429PausesCrawlingForItsRetryAfterOrAMinute)
{
    for (std::string retry_after : { "5", "" }) {
        SCOPED_TRACE(retry_after);
        Crawl c;
        c.explorer.refused[start_key] = 429;
        c.explorer.retry_after = retry_after;
        c.crawl->start(start_key);
        c.run();
        ASSERT_EQ(c.explorer.requests(), 1u);

        auto pause = retry_after.empty() ? 60s : 5s;
        c.explorer.refused.clear();
        c.explorer.clock.advance(pause - 1s); // 150 ms were spent before the refused request
        c.crawl->start(start_key);
        c.run();
        EXPECT_EQ(c.explorer.requests(), 1u);

        c.explorer.clock.advance(1s);
        c.crawl->start(start_key);
        c.run();
        EXPECT_GT(c.explorer.requests(), 1u);
    }
}

TEST(MasterCrawl, ANewRootReplacesTheRunningCrawl)
{
    Crawl c;
    std::string other = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
    c.crawl->start(start_key);
    ASSERT_TRUE(c.explorer.clock.wait_for_sleepers(1));
    c.crawl->start(other); // wakes the first crawl's wait, which then asks nothing
    c.run();
    std::lock_guard lock(c.explorer.mutex);
    ASSERT_FALSE(c.explorer.asked.empty());
    EXPECT_EQ(c.explorer.asked.front(), other);
    EXPECT_EQ(std::count(c.explorer.asked.begin(), c.explorer.asked.end(), start_key), 0);
}

TEST(MasterCrawl, EndsAtOnceWhenDestroyedWhileWaiting)
{
    Crawl c;
    c.crawl->start(start_key);
    ASSERT_TRUE(c.explorer.clock.wait_for_sleepers(1));
    auto before = std::chrono::steady_clock::now();
    c.crawl.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(c.explorer.requests(), 0u);
}

}
