/*
 * Builds runtime tasks and runs them on the calling thread, with no window or event loop behind
 * them. The run_all helper takes a task apart, runs its jobs directly, hands its window actions a
 * canned reply, and returns the messages and action indices in the order the parts came. The tests
 * compare those two lists with what a task should report, first for single tasks, then for batches
 * and mapped tasks, where order and dropped messages matter.
 */
#include "runtime/task.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>

using runtime::Task;
using runtime::WindowAction;
using runtime::WindowReply;
namespace window_action = runtime::window_action;

namespace {
// Runs every part the way the toolkit does, answering window actions with `reply`, and
// records the actions asked for.
template <typename M> struct Ran {
    std::vector<M> messages;
    std::vector<std::size_t> actions; // index of each window action, in order
};

template <typename M> Ran<M> run_all(Task<M> task, const WindowReply& reply = {})
{
    Ran<M> ran;
    for (auto& part : std::move(task).take_parts()) {
        std::optional<M> message;
        if (auto* job = std::get_if<typename Task<M>::Job>(&part)) {
            message = job->run();
        } else {
            auto& window = std::get<typename Task<M>::WindowJob>(part);
            ran.actions.push_back(window.action.index());
            message = window.then(reply);
        }
        // An empty optional means the part had nothing to report; it adds no entry, so a silent
        // part leaves no gap in the messages.
        if (message)
            ran.messages.push_back(std::move(*message));
    }
    return ran;
}

int window_id(const WindowReply& reply)
{
    // std::get throws when the reply holds another alternative, so this callback only suits tasks
    // run with a WindowId reply.
    return std::get<runtime::WindowId>(reply).value;
}
}

TEST(Task, EachKindReportsWhatItShould)
{
    // Two cases add to this counter, the perform without a result and the detached one. The total
    // of 2 after the loop shows that work with no result still runs, exactly once each.
    std::atomic<int> side_effects = 0;
    struct Case {
        const char* name;
        Task<int> task;
        std::vector<int> messages;
        std::vector<std::size_t> actions;
    };
    Case cases[] = {
        { "none", Task<int>::none(), {}, {} },
        { "done", Task<int>::done(5), { 5 }, {} },
        { "perform",
            Task<int>::perform([] { return std::string("abc"); },
                [](std::string text) { return static_cast<int>(text.size()); }),
            { 3 }, {} },
        { "perform without a result", Task<int>::perform([&] { ++side_effects; }, [] { return 9; }),
            { 9 }, {} },
        { "perform that reports nothing",
            Task<int>::perform([] { return -1; },
                [](int value) { return value < 0 ? std::nullopt : std::optional<int>(value); }),
            {}, {} },
        { "detached", Task<int>::detached([&] { ++side_effects; }), {}, {} },
        { "window without a reply", Task<int>::window(window_action::Close {}), {}, { 0 } },
        { "window with a reply", Task<int>::window(window_action::QueryId {}, window_id), { 7 },
            { 3 } },
    };
    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The same reply goes to all cases. Close was given no callback, so it yields no message,
        // while QueryId passes the reply to window_id and yields 7.
        auto ran = run_all(std::move(test.task), runtime::WindowId { 7 });
        EXPECT_EQ(ran.messages, test.messages);
        EXPECT_EQ(ran.actions, test.actions);
    }
    EXPECT_EQ(side_effects, 2);
}

TEST(Task, BatchKeepsOrderAndMapWrapsEveryMessage)
{
    auto inner = Task<int>::batch({ Task<int>::done(1), Task<int>::none(),
        Task<int>::batch({ Task<int>::window(window_action::QueryId {}, window_id),
            Task<int>::detached([] {}) }),
        Task<int>::perform([] { return 3; }, [](int value) { return value; }) });
    // The nested batch is flattened and none() adds no part: done, window, detached and perform
    // make 4.
    EXPECT_EQ(inner.parts().size(), 4u);
    auto mapped = std::move(inner).map([](int value) { return "tab " + std::to_string(value); });
    auto ran = run_all(std::move(mapped), runtime::WindowId { 2 });
    // The window part answers 2, between done(1) and the perform's 3, and the detached part stays
    // silent.
    EXPECT_EQ(ran.messages, (std::vector<std::string> { "tab 1", "tab 2", "tab 3" }));
    EXPECT_EQ(ran.actions, (std::vector<std::size_t> { 3 })); // the action itself passes through
}

TEST(Task, MapMayDropMessagesAndNests)
{
    auto evens = Task<int>::batch({ Task<int>::done(1), Task<int>::done(2) })
                     .map([](int value) {
                         // 1 is odd and is dropped here, so the second map never sees it; 2
                         // becomes 20 and then "20".
                         return value % 2 ? std::nullopt : std::optional<long>(value * 10);
                     })
                     .map([](long value) { return std::to_string(value); });
    EXPECT_EQ(run_all(std::move(evens)).messages, (std::vector<std::string> { "20" }));
}
