// A pool of worker threads for blocking work: files, pipes, HTTP, stream bodies.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace runtime {

// Starts with `threads` workers (0: one per hardware thread, at least two) and adds a worker
// whenever a job is posted while none is idle, up to `max_threads`: stream bodies run for a long
// time, and they must not starve the short jobs queued behind them. Workers are not shrunk.
// A job that throws is reported on standard error; it never takes the program down.
class Executor {
public:
    explicit Executor(unsigned threads = 0);
    ~Executor(); // runs the jobs still queued, then joins every worker
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    void post(std::function<void()> job);
    std::size_t thread_count() const;

    // The program's pool, made on first use with two workers and never destroyed, so that work
    // still blocked at exit cannot hold the program up.
    static Executor& shared();

    static constexpr std::size_t max_threads = 64;

private:
    void start_worker(); // with the lock held
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

}
