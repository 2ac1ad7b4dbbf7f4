/*
 * Checks that sleeps end at their deadline or at a stop request, and that the result tells the two
 * apart: true for the deadline, false for the stop. The fake clock moves only when a test advances
 * it, so a test first waits until the sleeper is registered.
 */
#include "runtime/clock.h"

#include <future>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(FakeClock, SleeperWakesOnlyOnceItsDeadlineHasPassed)
{
    runtime::FakeClock clock;
    auto start = clock.now();
    auto woke_at = std::async(std::launch::async, [&] {
        EXPECT_TRUE(clock.sleep_for(150ms, {}));
        return clock.now();
    });
    // 50 ms steps, each once the sleeper is asleep: one that woke early would not be asleep
    // for the next step, or would read an earlier time.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(clock.wait_for_sleepers(1));
        clock.advance(50ms);
    }
    EXPECT_EQ(woke_at.get() - start, 150ms);
    EXPECT_EQ(clock.sleepers(), 0u);
}

TEST(FakeClock, PastDeadlineReturnsAtOnce)
{
    runtime::FakeClock clock;
    clock.advance(1s);
    // No other thread advances this clock, so a sleep that really waited would hang the test.
    EXPECT_TRUE(clock.sleep_until(clock.now() - 1ms, {}));
    EXPECT_TRUE(clock.sleep_for(0ms, {}));
}

TEST(Clock, StopEndsASleepEarly)
{
    runtime::FakeClock fake;
    // The cast gives both list elements the same pointer type, which the loop needs.
    for (const runtime::Clock* clock :
        { static_cast<const runtime::Clock*>(&fake), &runtime::Clock::system() }) {
        std::stop_source stop;
        auto sleeper = std::async(std::launch::async,
            [&] { return clock->sleep_for(std::chrono::hours(1), stop.get_token()); });
        if (clock == &fake) {
            // Only the fake clock can report its sleepers. With the system clock the stop may come
            // before the sleep begins, which must give false as well.
            ASSERT_TRUE(fake.wait_for_sleepers(1));
        }
        stop.request_stop();
        EXPECT_FALSE(sleeper.get());
        std::stop_source already;
        already.request_stop();
        EXPECT_FALSE(clock->sleep_for(1ms, already.get_token()));
    }
}

TEST(Clock, SystemClockMovesForward)
{
    const auto& clock = runtime::Clock::system();
    auto before = clock.now();
    EXPECT_TRUE(clock.sleep_for(1ms, {}));
    EXPECT_GE(clock.now() - before, 1ms);
}
