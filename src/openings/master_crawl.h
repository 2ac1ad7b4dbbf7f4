// The crawl of the explorer: after an answer for the position on the board, the answers of the
// positions a few moves ahead are fetched into the cache file, politely and one crawl at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include "model/explorer.h"
#include "openings/explorer_client.h"
#include "openings/master_cache.h"
#include "runtime/clock.h"

namespace openings {

inline constexpr std::size_t crawl_depth = 3; // moves (plies) below the root
inline constexpr std::size_t crawl_followers = 3; // the most played moves of each answer

struct CrawlOptions {
    ExplorerRequest request; // the address and time-outs; the token comes from `token`
    // The API token, read again before every request so that a token saved a moment ago is sent.
    std::function<std::string()> token = [] { return std::string(); };
    const runtime::Clock* clock = &runtime::Clock::system();
    std::chrono::milliseconds pause { 150 }; // before every request
    std::chrono::seconds rate_limit_pause { 60 }; // after a 429 that names no wait
};

// Breadth first from the root down to `crawl_depth`, each position's followers being the
// positions after its first `crawl_followers` moves. Positions the cache (or this crawl) already
// answered cost no request; every other one costs a pause and one request, and its answer is
// stored in the cache file. A failed request prunes the positions below it.
//
// One crawl runs at a time, on a thread of the crawl's own: a new root replaces the running
// crawl. A 401 ends the crawl and none starts again until the token changes; a 429 ends it and
// none starts until the wait its "Retry-After" asked for (or `rate_limit_pause`) has passed.
// Every wait ends at once when the crawl is replaced or destroyed.
class MasterCrawl {
public:
    MasterCrawl(std::shared_ptr<MasterCacheWriter> cache, CrawlOptions options);
    ~MasterCrawl(); // ends the running crawl and waits for its thread
    MasterCrawl(const MasterCrawl&) = delete;
    MasterCrawl& operator=(const MasterCrawl&) = delete;

    void start(std::string root);
    // True once no crawl runs and none waits to start; false after `real_timeout`.
    bool wait_idle(std::chrono::milliseconds real_timeout) const;

private:
    void work(std::stop_token stop);
    void crawl(const std::string& root, std::stop_token stop);
    bool may_start();

    std::shared_ptr<MasterCacheWriter> m_cache;
    CrawlOptions m_options;

    mutable std::mutex m_mutex; // guards the fields below
    mutable std::condition_variable_any m_changed;
    std::optional<std::string> m_next_root;
    bool m_running = false;
    std::stop_source m_crawl_stop;
    std::optional<std::string> m_refused_token; // the token a 401 refused
    std::optional<runtime::Clock::time_point> m_paused_until; // after a 429

    std::jthread m_thread;
};

// Where the program asks: the masters explorer and the game export, scheme and host.
struct ExplorerEndpoints {
    std::string explorer_base = std::string(masters_explorer_base);
    std::string game_base = "https://lichess.org";
    bool allow_plain_http_for_loopback = false; // tests only
};

// The explorer's side of the program: where it asks, the cache file's writer and the crawl.
// The application state holds one, made at start-up for the data folder's megadatabase.json.
class MasterExplorer {
public:
    MasterExplorer(std::filesystem::path cache_file, ExplorerEndpoints endpoints,
        std::function<std::string()> token, const runtime::Clock& clock = runtime::Clock::system());

    const ExplorerEndpoints& endpoints() const { return m_endpoints; }
    ExplorerRequest request() const;
    MasterCacheWriter& cache_file() { return *m_cache; }
    std::shared_ptr<MasterCacheWriter> shared_cache_file() const { return m_cache; }
    MasterCrawl& crawl() { return m_crawl; }

    // An answer for the position on the board: into the file, and the crawl from there.
    void keep(std::string key, const LichessBookResponse& answer);

private:
    ExplorerEndpoints m_endpoints;
    std::shared_ptr<MasterCacheWriter> m_cache;
    MasterCrawl m_crawl; // after m_cache: it ends before the writer's last write
};

}
