/*
 * Fills the master cache in the background, walking breadth-first from a root position through the
 * leading moves of each answer. One worker thread waits for a root, checks that requests are
 * currently allowed, then expands positions from answers already held or from new explorer
 * requests, which it stores. A new root cancels the running crawl and replaces one still waiting.
 * The root, running flag, stop source, refused token and pause time are shared under one mutex.
 */
#include "openings/master_crawl.h"

#include <deque>
#include <unordered_map>
#include <utility>

namespace openings {

MasterCrawl::MasterCrawl(std::shared_ptr<MasterCacheWriter> cache, CrawlOptions options)
    : m_cache(std::move(cache))
    , m_options(std::move(options))
    , m_thread([this](std::stop_token stop) { work(stop); })
{
}

MasterCrawl::~MasterCrawl()
{
    {
        // The worker replaces m_crawl_stop for each crawl under this mutex, so the stop must be
        // requested under it too.
        std::lock_guard lock(m_mutex);
        m_crawl_stop.request_stop();
    }
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void MasterCrawl::start(std::string root)
{
    {
        std::lock_guard lock(m_mutex);
        m_next_root = std::move(root);
        m_crawl_stop.request_stop();
    }
    m_changed.notify_all();
}

// False means the timeout passed first. The worker clears the root and sets m_running under one
// lock, so a waiter can't see a gap between them and take a queued crawl for idle.
bool MasterCrawl::wait_idle(std::chrono::milliseconds real_timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(
        lock, real_timeout, [this] { return !m_running && !m_next_root.has_value(); });
}

void MasterCrawl::work(std::stop_token stop)
{
    for (;;) {
        std::string root;
        std::stop_token crawl_stop;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, stop, [this] { return m_next_root.has_value(); });
            if (stop.stop_requested())
                return;
            root = std::move(*m_next_root);
            m_next_root.reset();
            // A stop source can't be reset once stopped, and start() stops the old one, so each
            // crawl needs a new one.
            m_crawl_stop = std::stop_source();
            crawl_stop = m_crawl_stop.get_token();
            m_running = true;
        }
        // A root that arrives while requests are barred is dropped, not kept for later; another
        // start() is needed after the bar lifts.
        if (may_start())
            crawl(root, crawl_stop);
        {
            std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_changed.notify_all();
    }
}

bool MasterCrawl::may_start()
{
    // The callback runs before the lock is taken, so it can't hold up start() or wait_idle().
    std::string token = m_options.token();
    std::lock_guard lock(m_mutex);
    if (m_refused_token && *m_refused_token != token)
        m_refused_token.reset();
    if (m_paused_until && m_options.clock->now() >= *m_paused_until)
        m_paused_until.reset();
    return !m_refused_token && !m_paused_until;
}

void MasterCrawl::crawl(const std::string& root, std::stop_token stop)
{
    // The answers fetched by this crawl, so that a transposition costs one request even before
    // the writer has taken its answer in.
    std::unordered_map<std::string, LichessBookResponse> fetched;
    std::deque<std::pair<std::string, std::size_t>> queue;
    queue.emplace_back(root, 0);

    auto queue_followers
        = [&](const std::string& key, const LichessBookResponse& answer, std::size_t depth) {
              for (std::size_t i = 0; i < answer.moves.size() && i < crawl_followers; ++i)
                  if (auto next = fen_after_move(key, answer.moves[i].uci))
                      queue.emplace_back(std::move(*next), depth + 1);
          };

    while (!queue.empty() && !stop.stop_requested()) {
        auto [key, depth] = std::move(queue.front());
        queue.pop_front();
        // Positions at exactly crawl_depth are still looked up, and their followers are dropped
        // here. With a depth of 2 and 3 followers, at most 1 + 3 + 9 = 13 positions are looked up.
        if (depth > crawl_depth)
            continue;
        if (auto known = fetched.find(key); known != fetched.end()) {
            queue_followers(key, known->second, depth);
            continue;
        }
        if (auto cached = m_cache->find(key)) {
            queue_followers(key, *cached, depth);
            continue;
        }
        // Only positions that need a request reach this pause; known ones are expanded without
        // delay.
        if (!m_options.clock->sleep_for(m_options.pause, stop))
            return;
        ExplorerRequest request = m_options.request;
        request.token = m_options.token();
        auto answer = query_masters_explorer(key, request, stop);
        if (!answer) {
            std::lock_guard lock(m_mutex);
            if (answer.error().kind == ExplorerFailure::Unauthorized) {
                // Keeps the token that was sent, so may_start() bars crawls until the callback
                // gives a different one.
                m_refused_token = request.token;
                return;
            }
            if (answer.error().kind == ExplorerFailure::RateLimited) {
                auto wait = answer.error().retry_after.value_or(m_options.rate_limit_pause);
                m_paused_until = m_options.clock->now() + wait;
                return;
            }
            continue; // this position and everything below it are left out
        }
        // The writer gets a copy because the answer is still needed for its followers and for
        // fetched, which takes key and answer last.
        m_cache->store(key, clone_book_response(*answer));
        queue_followers(key, *answer, depth);
        fetched.emplace(std::move(key), std::move(*answer));
    }
}

MasterExplorer::MasterExplorer(std::filesystem::path cache_file, ExplorerEndpoints endpoints,
    std::function<std::string()> token, const runtime::Clock& clock)
    : m_endpoints(std::move(endpoints))
    , m_cache(std::make_shared<MasterCacheWriter>(std::move(cache_file)))
    , m_crawl(m_cache, CrawlOptions { request(), std::move(token), &clock })
{
}

ExplorerRequest MasterExplorer::request() const
{
    // The constructor calls this while initialising m_crawl, so m_endpoints must be initialised
    // before it.
    ExplorerRequest request;
    request.base = m_endpoints.explorer_base;
    request.allow_plain_http_for_loopback = m_endpoints.allow_plain_http_for_loopback;
    return request;
}

void MasterExplorer::keep(std::string key, const LichessBookResponse& answer)
{
    m_cache->store(key, clone_book_response(answer));
    m_crawl.start(std::move(key));
}

}
