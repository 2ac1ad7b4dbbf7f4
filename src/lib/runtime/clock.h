// Time as a dependency: the program runs on the system clock, tests drive a fake one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>

namespace runtime {

class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock();
    virtual time_point now() const = 0;
    // Waits until `deadline` or until `stop` is requested; false when stopped.
    virtual bool sleep_until(time_point deadline, std::stop_token stop) const = 0;
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) const;

    // The steady system clock.
    static const Clock& system();
};

// Time stands still until the test calls advance(); sleepers wake when their deadline has
// passed. wait_for_sleepers() lets a test wait (for real, briefly) until a worker has gone to
// sleep, so that advancing is never racing the worker.
class FakeClock final : public Clock {
public:
    FakeClock() = default;
    time_point now() const override;
    bool sleep_until(time_point deadline, std::stop_token stop) const override;

    void advance(std::chrono::nanoseconds duration);
    std::size_t sleepers() const;
    // True once at least `count` threads sleep on this clock; false after `real_timeout`.
    bool wait_for_sleepers(
        std::size_t count, std::chrono::milliseconds real_timeout = std::chrono::seconds(5)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    time_point m_now {};
    mutable std::size_t m_sleepers = 0;
};

}
