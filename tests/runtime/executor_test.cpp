#include "runtime/executor.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>

using namespace std::chrono_literals;

TEST(Executor, LongJobsDoNotStarveTheOnesBehindThem)
{
    runtime::Executor executor(1);
    std::promise<void> release;
    auto released = release.get_future().share();
    // Two jobs that hold their worker until the third has run: with a fixed single worker
    // this would never finish.
    std::latch holding(2);
    for (int i = 0; i < 2; ++i)
        executor.post([&, released] {
            holding.count_down();
            released.wait();
        });
    holding.wait();
    std::promise<void> ran;
    executor.post([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
    release.set_value();
    EXPECT_GE(executor.thread_count(), 3u);
}

TEST(Executor, JobsPostedAsItStartsGoToItsOwnWorkers)
{
    // The workers have not run yet; each still counts as idle, so no third one is started.
    runtime::Executor executor(2);
    std::latch both(2);
    for (int i = 0; i < 2; ++i)
        executor.post([&] { both.arrive_and_wait(); });
    EXPECT_EQ(executor.thread_count(), 2u);
    both.wait();
}

TEST(Executor, ThrowingJobLeavesTheWorkersRunning)
{
    runtime::Executor executor(1);
    executor.post([] { throw std::runtime_error("disk on fire"); });
    std::promise<int> after;
    executor.post([&] { after.set_value(7); });
    EXPECT_EQ(after.get_future().get(), 7);
}

TEST(Executor, DestructorRunsWhatIsQueued)
{
    std::atomic<int> done = 0;
    {
        runtime::Executor executor(2);
        for (int i = 0; i < 100; ++i)
            executor.post([&] { ++done; });
    }
    EXPECT_EQ(done, 100);
}
