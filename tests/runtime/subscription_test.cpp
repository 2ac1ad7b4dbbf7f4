/*
 * Drives the subscription tracker the way an application loop would: a test hands it the wanted
 * set of subscriptions and watches which stream bodies start, keep running or stop. Bodies run on
 * executor threads and send through bounded channels into a queue that the test drains by hand.
 * Each queued message carries a receipt, which holds its channel slot until it is given back and
 * tells whether the stream was dropped meanwhile. Event listeners take a shorter path, since
 * dispatch returns their messages directly. Timers run on a fake clock that moves only between
 * their sleeps.
 */
#include "runtime/subscription.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using runtime::EventScope;
using runtime::Receipt;
using runtime::Sender;
using runtime::Subscription;
using runtime::SubscriptionTracker;
namespace event = runtime::event;

namespace {
// Stands in for the toolkit's loop: deliver() queues without blocking; take() is the loop
// handing the next message to update.
template <typename M> class Loop {
public:
    // Called from executor threads. The queue has no limit of its own, so what holds a sender back
    // is the stream's capacity and not this function.
    void deliver(M message, Receipt receipt)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.emplace_back(std::move(message), std::move(receipt));
        }
        m_changed.notify_all();
    }

    // Returns nothing if no message comes in time. The receipt leaves together with the message,
    // so the caller decides how long the slot stays taken.
    std::optional<std::pair<M, Receipt>> take(std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before the first wait, so a message queued earlier is found even
        // though its notification has passed.
        if (!m_changed.wait_for(lock, timeout, [&] { return !m_queue.empty(); }))
            return std::nullopt;
        auto item = std::move(m_queue.front());
        m_queue.pop_front();
        return item;
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<M, Receipt>> m_queue;
};

// Polls `done` for up to five seconds, for states that nothing signals.
template <typename F> bool eventually(F done)
{
    // With at least 1 ms between tries, this lasts five seconds or slightly more. The call after
    // the loop gives the state one more chance after the last sleep.
    for (int i = 0; i < 5000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Counts the starts and the ends of each stream body.
struct BodyLog {
    // Guards both maps, since bodies on several threads write them while the test reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, int> starts, ends;

    // The counts must be one of this object's own maps, because the lock covers no others.
    void note(std::map<std::string, int>& counts, const std::string& name)
    {
        {
            std::lock_guard lock(mutex);
            ++counts[name];
        }
        changed.notify_all();
    }
    bool wait_for_end(const std::string& name, int count = 1)
    {
        std::unique_lock lock(mutex);
        // The index operator adds a zero for a name not seen yet, so even this check changes the
        // map and needs the lock.
        return changed.wait_for(lock, 5s, [&] { return ends[name] >= count; });
    }
    int started(const std::string& name)
    {
        std::lock_guard lock(mutex);
        return starts[name];
    }
};

// A stream that sends its name once and then waits for its stop.
Subscription<std::string> named_stream(const std::string& name, BodyLog& log)
{
    // The identity comes from the name alone, so two calls with the same name describe the same
    // stream. The body copies the name because it runs after this function has returned, but it
    // refers to the log, which must outlive it.
    return Subscription<std::string>::stream(
        runtime::identity(name), 10, [name, &log](Sender<std::string> out, std::stop_token stop) {
            log.note(log.starts, name);
            out.send(name);
            // This deadline is never reached, so only the stop token ends the sleep.
            runtime::Clock::system().sleep_until(
                std::chrono::steady_clock::time_point::max(), stop);
            log.note(log.ends, name);
        });
}

// The order of the members matters. They are destroyed from last to first, so the tracker stops
// its bodies and waits for them while the log, the loop and the executor still exist.
struct Fixture {
    runtime::Executor executor { 2 };
    Loop<std::string> loop;
    BodyLog log;
    SubscriptionTracker<std::string> tracker { executor,
        [this](std::string message, Receipt receipt) {
            loop.deliver(std::move(message), std::move(receipt));
        } };

    void sync(std::vector<std::string> names)
    {
        std::vector<Subscription<std::string>> items;
        for (const auto& name : names)
            items.push_back(named_stream(name, log));
        tracker.sync(Subscription<std::string>::batch(std::move(items)));
    }
};
}

TEST(Subscription, DiffStartsNewKeepsUnchangedAndStopsVanished)
{
    Fixture fixture;
    fixture.sync({ "engine", "download" });
    EXPECT_EQ(fixture.tracker.running(), 2u);
    // The two bodies run on separate threads and may report in either order, so their messages are
    // compared as a set.
    std::set<std::string> first;
    for (int i = 0; i < 2; ++i)
        first.insert(fixture.loop.take()->first);
    EXPECT_EQ(first, (std::set<std::string> { "engine", "download" }));

    fixture.sync({ "engine", "timer" });
    // A dropped body ends on its own thread some time after sync, so the test waits for its note
    // in the log.
    EXPECT_TRUE(fixture.log.wait_for_end("download"));
    EXPECT_EQ(fixture.loop.take()->first, "timer");
    EXPECT_EQ(fixture.tracker.running(), 2u);
    EXPECT_TRUE(fixture.tracker.is_running(runtime::identity(std::string("engine"))));
    EXPECT_FALSE(fixture.tracker.has_stream(runtime::identity(std::string("download"))));

    fixture.sync({ "engine", "timer" }); // unchanged: nothing starts, nothing stops
    fixture.sync({ "engine", "engine", "timer" }); // a repeated identity runs once
    // Four syncs have named the engine by now, and its body has run once.
    EXPECT_EQ(fixture.log.started("engine"), 1);
    EXPECT_EQ(fixture.log.started("timer"), 1);

    fixture.sync({});
    EXPECT_TRUE(fixture.log.wait_for_end("engine"));
    EXPECT_TRUE(fixture.log.wait_for_end("timer"));
    EXPECT_EQ(fixture.tracker.running(), 0u);

    fixture.sync({ "download" }); // gone and back: a fresh start
    EXPECT_EQ(fixture.loop.take()->first, "download");
    // The log keeps its counts across the stop: one start from the first sync and one from this
    // one.
    EXPECT_EQ(fixture.log.started("download"), 2);
}

TEST(Subscription, EndedBodyIsNotRestartedWhileItsIdentityStays)
{
    runtime::Executor executor(1);
    std::atomic<int> starts = 0;
    Loop<int> loop;
    SubscriptionTracker<int> tracker(
        executor, [&](int message, Receipt receipt) { loop.deliver(message, std::move(receipt)); });
    // Each call builds a new subscription with the same identity, 7. The body sends the number of
    // its run, so a message tells which start it came from.
    auto once = [&] {
        return Subscription<int>::stream(
            7, 1, [&](Sender<int> out, std::stop_token) { out.send(++starts); });
    };
    tracker.sync(once());
    EXPECT_EQ(loop.take()->first, 1);
    for (int i = 0; i < 3; ++i)
        tracker.sync(once());
    EXPECT_TRUE(tracker.has_stream(7));
    // Nothing signals the return of a body, so its state is polled. The tracker still has the
    // stream at this point, although it no longer runs.
    EXPECT_TRUE(eventually([&] { return !tracker.is_running(7); }));
    // A restart by one of the three syncs would have sent a second message.
    EXPECT_FALSE(loop.take(20ms));
    // Leaving the identity out once makes the tracker forget the ended stream, so the next sync
    // starts it again.
    tracker.sync(Subscription<int>::none());
    tracker.sync(once());
    EXPECT_EQ(loop.take()->first, 2);
}

TEST(Subscription, CapacityBoundsMessagesTheLoopHasNotTaken)
{
    runtime::Executor executor(1);
    Loop<int> loop;
    SubscriptionTracker<int> tracker(
        executor, [&](int message, Receipt receipt) { loop.deliver(message, std::move(receipt)); });
    std::promise<bool> third_fitted;
    tracker.sync(Subscription<int>::stream(1, 2, [&](Sender<int> out, std::stop_token) {
        out.send(1);
        out.send(2);
        third_fitted.set_value(out.try_send(3)); // two undelivered: no room
        out.send(3); // waits for the loop
        out.send(4);
    }));
    // Getting the value also waits until the body has made its first three attempts, so the queue
    // size below is settled.
    EXPECT_FALSE(third_fitted.get_future().get());
    EXPECT_EQ(loop.size(), 2u);

    // Queued in the loop still counts as undelivered; handing it to update frees the slot.
    auto first = loop.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, 1);
    // The message itself lives until the end of the test, so its slot has to be given back by
    // hand. That lets 3 in beside the queued 2. In the loop below each receipt goes away with its
    // message, which makes room for 4.
    first->second.release();
    std::vector<int> rest;
    while (auto next = loop.take()) {
        rest.push_back(next->first);
        // Leaves before a fourth take, which would wait its full five seconds for nothing.
        if (rest.size() == 3)
            break;
    }
    EXPECT_EQ(rest, (std::vector<int> { 2, 3, 4 }));
}

TEST(Subscription, DroppingAStreamEndsABodyThatWaitsOnAFullChannel)
{
    runtime::Executor executor(1);
    Loop<int> loop;
    SubscriptionTracker<int> tracker(
        executor, [&](int message, Receipt receipt) { loop.deliver(message, std::move(receipt)); });
    std::promise<int> sent_before_stop;
    tracker.sync(Subscription<int>::stream(1, 3, [&](Sender<int> out, std::stop_token) {
        int sent = 0;
        // With a capacity of 3, the values 0, 1 and 2 go through and the send of 3 waits. The stop
        // makes it return false, with the count at 3.
        while (out.send(sent)) // never taken: the fourth send waits until the stop
            ++sent;
        sent_before_stop.set_value(sent);
    }));
    auto first = loop.take(); // held, so its slot stays taken
    ASSERT_TRUE(first);
    // Three messages were sent and one is held by the test, so two in the queue mean that all
    // slots are taken.
    ASSERT_TRUE(eventually([&] { return loop.size() == 2; })); // the channel is full
    tracker.sync(Subscription<int>::none());
    auto ended = sent_before_stop.get_future();
    ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(ended.get(), 3);
    // What it sent before the stop is marked stale, so the loop can drop it.
    auto left = loop.take();
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->second.stale());
}

TEST(Subscription, NothingIsDeliveredAfterTheStop)
{
    runtime::Executor executor(1);
    Loop<int> loop;
    SubscriptionTracker<int> tracker(
        executor, [&](int message, Receipt receipt) { loop.deliver(message, std::move(receipt)); });
    std::promise<void> started;
    std::promise<std::pair<bool, bool>> after_stop;
    tracker.sync(Subscription<int>::stream(1, 10, [&](Sender<int> out, std::stop_token stop) {
        // Signalled first, so that the stream is dropped while its body runs and not before it has
        // begun.
        started.set_value();
        runtime::Clock::system().sleep_for(std::chrono::hours(1), stop);
        // Both kinds of send are tried with a capacity of 10 and nothing queued, so only the stop
        // can explain a refusal.
        bool sent = out.send(1), tried = out.try_send(2); // plenty of room
        after_stop.set_value({ sent, tried });
    }));
    started.get_future().wait();
    tracker.sync(Subscription<int>::none());
    EXPECT_EQ(after_stop.get_future().get(), std::make_pair(false, false));
    // The body has finished both attempts by now, so a message that slipped through would already
    // be in the queue.
    EXPECT_EQ(loop.size(), 0u);
}

TEST(Subscription, TrackerDestructorStopsAndWaitsForBodies)
{
    std::atomic<bool> ended = false;
    {
        runtime::Executor executor(1);
        SubscriptionTracker<int> tracker(executor, [](int) {});
        std::promise<void> started;
        tracker.sync(Subscription<int>::stream(1, 1, [&](Sender<int>, std::stop_token stop) {
            started.set_value();
            runtime::Clock::system().sleep_for(std::chrono::hours(1), stop);
            ended = true;
        }));
        started.get_future().wait();
    }
    // Read without a wait: the flag is sure to be set only if leaving the scope waited for the
    // body.
    EXPECT_TRUE(ended);
}

TEST(Subscription, PlainDeliverAndMapKeepOrder)
{
    runtime::Executor executor(1);
    std::mutex mutex;
    std::vector<std::string> got;
    std::promise<void> all;
    // A callback may take the message without a receipt. Slots are then freed without its help, or
    // 50 messages could not pass through a capacity of 4.
    SubscriptionTracker<std::string> tracker(executor, [&](std::string message) {
        std::lock_guard lock(mutex);
        got.push_back(std::move(message));
        // True exactly once, which matters because setting a promise twice throws.
        if (got.size() == 50)
            all.set_value();
    });
    auto numbers = Subscription<int>::stream(1, 4, [](Sender<int> out, std::stop_token) {
        for (int i = 0; i < 50; ++i)
            out.send(i);
    });
    // The mapping turns a stream of numbers into one of strings, the message type this tracker
    // takes.
    tracker.sync(std::move(numbers).map([](int value) { return "n" + std::to_string(value); }));
    ASSERT_EQ(all.get_future().wait_for(5s), std::future_status::ready);
    // The body sends nothing after the fiftieth message, so the vector can be read without the
    // lock.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(got[i], "n" + std::to_string(i));
}

TEST(Subscription, EventListenersSeeWhatTheirScopeAllows)
{
    runtime::Executor executor(1);
    SubscriptionTracker<std::string> tracker(executor, [](std::string) {});
    // Answers each uncaptured event with its index in the variant, which shows exactly which
    // events reach this scope.
    auto any_event = Subscription<int>::events(1, EventScope::Uncaptured,
        [](const runtime::Event& event) { return std::optional<int>(event.index()); });
    // Sees captured events too, so a drag can be followed while the pointer is over a widget. An
    // empty result means that the event gives no message.
    auto pointer = Subscription<std::string>::events(
        2, EventScope::All, [](const runtime::Event& event) -> std::optional<std::string> {
            if (auto* moved = std::get_if<event::PointerMoved>(&event))
                return "moved " + std::to_string(static_cast<int>(moved->x));
            if (auto* released = std::get_if<event::ButtonReleased>(&event);
                released && released->button == event::Button::Left)
                return "drag ended";
            return std::nullopt;
        });
    // Messages are expected in the order of the batch, so the index listener comes first when both
    // answer.
    tracker.sync(Subscription<std::string>::batch(
        { std::move(any_event).map([](int index) { return "event " + std::to_string(index); }),
            std::move(pointer) }));
    EXPECT_EQ(tracker.event_listeners(), 2u);

    struct Case {
        runtime::Event event;
        bool captured;
        std::vector<std::string> messages;
    };
    // The first two rows differ in the capture flag and the position: uncaptured, both listeners
    // answer, while captured, only the pointer listener does. The right button gives nothing
    // because that listener asks for the left one.
    const Case cases[] = {
        { event::PointerMoved { 12, 3 }, false, { "event 7", "moved 12" } },
        { event::PointerMoved { 40, 3 }, true, { "moved 40" } }, // over a button
        { event::ButtonReleased { event::Button::Right }, true, {} },
        { event::ButtonReleased { event::Button::Left }, true, { "drag ended" } },
        { event::KeyPressed { runtime::Key::Enter, "Return", {} }, true, {} }, // a text box took it
        { event::KeyPressed { runtime::Key::Enter, "Return", {} }, false, { "event 5" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.event.index());
        EXPECT_EQ(tracker.dispatch(test.event, test.captured), test.messages);
    }
    tracker.sync(Subscription<std::string>::none());
    EXPECT_TRUE(tracker.dispatch(event::Focused {}, false).empty());
}

TEST(Subscription, TimerTicksOnTheFakeClock)
{
    // Declared before the tracker and so destroyed after it, because the timer body sleeps on this
    // clock until the tracker stops it.
    runtime::FakeClock clock;
    auto start = clock.now();
    runtime::Executor executor(1);
    Loop<runtime::Clock::time_point> loop;
    SubscriptionTracker<runtime::Clock::time_point> tracker(
        executor, [&](runtime::Clock::time_point at, Receipt receipt) {
            loop.deliver(at, std::move(receipt));
        });
    tracker.sync(Subscription<runtime::Clock::time_point>::every(
        1, 150ms, [&] { return clock.now(); }, clock));
    std::vector<std::chrono::milliseconds> ticks;
    for (int step = 1; step <= 9; ++step) {
        // Without this wait the clock could move before the timer has set its next deadline, and
        // the ticks would shift.
        ASSERT_TRUE(clock.wait_for_sleepers(1));
        clock.advance(50ms);
        // Three steps of 50 ms make one period, so ticks fall on steps 3, 6 and 9. Each is taken
        // before the clock moves again, so it carries the time at which it was due.
        if (step % 3 == 0) {
            auto tick = loop.take();
            ASSERT_TRUE(tick);
            ticks.push_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(tick->first - start));
        }
    }
    EXPECT_EQ(ticks, (std::vector<std::chrono::milliseconds> { 150ms, 300ms, 450ms }));
    // A tick sent at one of the other steps would still be in the queue.
    EXPECT_EQ(loop.size(), 0u);
}

TEST(Identity, EqualKeysMatchAndAnyChangeDiffers)
{
    auto engine = [](std::string path, std::string limit, std::string fen) {
        return runtime::identity(path, limit, fen);
    };
    const auto base = engine("/usr/games/stockfish", "depth 40", "8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(base, engine("/usr/games/stockfish", "depth 40", "8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_NE(base, engine("/usr/games/stockfish", "depth 41", "8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_NE(base, engine("/usr/bin/stockfish", "depth 40", "8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_NE(base, engine("/usr/games/stockfish", "depth 40", "8/8/8/8/8/8/8/8 b - - 0 1"));
    // Both pairs join to the same text, so the borders between the parts have to count as well.
    EXPECT_NE(runtime::identity("ab", "c"), runtime::identity("a", "bc"));
    EXPECT_NE(runtime::identity("", "x"), runtime::identity("x", ""));
    // Equal values match across types: a string view and a literal, an int and a long.
    EXPECT_EQ(runtime::identity(std::string_view("key"), 3), runtime::identity("key", 3L));
    EXPECT_NE(runtime::identity("key", 3), runtime::identity("key", 4));
}

TEST(Subscription, TimerSkipsMissedTicksInsteadOfBursting)
{
    runtime::FakeClock clock;
    auto start = clock.now();
    runtime::Executor executor(1);
    Loop<runtime::Clock::time_point> loop;
    SubscriptionTracker<runtime::Clock::time_point> tracker(
        executor, [&](runtime::Clock::time_point at, Receipt receipt) {
            loop.deliver(at, std::move(receipt));
        });
    tracker.sync(Subscription<runtime::Clock::time_point>::every(
        1, 150ms, [&] { return clock.now(); }, clock));
    // Gives the tick's distance from the start, or -1 ms if none came, which equals none of the
    // expected times.
    auto next_tick = [&] {
        auto tick = loop.take();
        return tick ? std::chrono::duration_cast<std::chrono::milliseconds>(tick->first - start)
                    : std::chrono::milliseconds(-1);
    };
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(1000ms); // the ticks due at 150 ... 900 come late, as one
    EXPECT_EQ(next_tick(), 1000ms);
    // The timer must be asleep on its next deadline, 7 * 150 = 1050 ms, before the clock moves.
    // From 1000 ms that is one step of 50 ms, where a schedule counted from the late tick would
    // need 150.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(50ms);
    EXPECT_EQ(next_tick(), 1050ms); // back on the schedule
}
