#include "runtime/executor.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace runtime {

Executor::Executor(unsigned threads)
{
    if (threads == 0)
        threads = std::max(2u, std::thread::hardware_concurrency());
    std::lock_guard lock(m_mutex);
    for (unsigned i = 0; i < threads && m_threads.size() < max_threads; ++i)
        start_worker();
}

void Executor::start_worker()
{
    // Counted idle from the start: a job posted before the thread first runs is its, and does
    // not start yet another worker.
    ++m_idle;
    m_threads.emplace_back([this] { work(); });
}

Executor::~Executor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void Executor::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // A long stream body holds its worker for good; a new worker keeps short jobs moving.
        // While stopping, the workers left drain the queue and the list of threads stays as
        // the destructor is joining it.
        if (!m_stopping && m_jobs.size() > m_idle && m_threads.size() < max_threads)
            start_worker();
    }
    m_wake.notify_one();
}

std::size_t Executor::thread_count() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

Executor& Executor::shared()
{
    // Never destroyed: at exit a worker may still be blocked in a dialog or a download, and
    // joining it would keep the program from ending.
    // Two workers to begin with; each job that finds none idle adds one, so the pool is as
    // large as the work that ever ran at once, not as the machine.
    static Executor* executor = new Executor(2);
    return *executor;
}

void Executor::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        --m_idle;
        if (m_jobs.empty())
            return; // stopping, and nothing is left to run
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "A background job failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "A background job failed with an unknown error\n");
        }
        job = nullptr; // its captures go before the lock is taken again
        lock.lock();
        ++m_idle;
    }
}

}
