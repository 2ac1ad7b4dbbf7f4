/*
 * Provides the two clocks behind the Clock interface: one follows steady_clock, the other moves
 * only when advance() is called. Both sleeps wait on a condition variable that also watches a stop
 * token, and both answer false once a stop was requested. The fake clock's time and sleeper count
 * share one mutex and one condition variable, so each change wakes sleepers and
 * wait_for_sleepers() alike.
 */
#include "runtime/clock.h"

#include <thread>

namespace runtime {

namespace {
    class SystemClock final : public Clock {
    public:
        time_point now() const override { return std::chrono::steady_clock::now(); }
        bool sleep_until(time_point deadline, std::stop_token stop) const override
        {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // Only a stop request ends the wait early; the predicate is the stop itself.
            wake.wait_until(lock, stop, deadline, [] { return false; });
            return !stop.stop_requested();
        }
    };
}

Clock::~Clock() = default;

bool Clock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) const
{
    return sleep_until(now() + duration, std::move(stop));
}

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}

FakeClock::time_point FakeClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

bool FakeClock::sleep_until(time_point deadline, std::stop_token stop) const
{
    std::unique_lock lock(m_mutex);
    // Counted and announced before the wait begins. The lock is held until the wait releases it,
    // so advance() cannot slip in between.
    ++m_sleepers;
    m_changed.notify_all();
    bool reached = m_changed.wait(lock, stop, [&] { return m_now >= deadline; });
    --m_sleepers;
    m_changed.notify_all();
    // A stop wins even when the deadline was reached too.
    return reached && !stop.stop_requested();
}

void FakeClock::advance(std::chrono::nanoseconds duration)
{
    {
        std::lock_guard lock(m_mutex);
        m_now += std::chrono::duration_cast<time_point::duration>(duration);
    }
    m_changed.notify_all();
}

std::size_t FakeClock::sleepers() const
{
    std::lock_guard lock(m_mutex);
    return m_sleepers;
}

bool FakeClock::wait_for_sleepers(std::size_t count, std::chrono::milliseconds real_timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, real_timeout, [&] { return m_sleepers >= count; });
}

}
