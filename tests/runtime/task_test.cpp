#include "runtime/task.h"

#include <gtest/gtest.h>
#include <string>

using runtime::Task;
using runtime::WindowReply;
namespace window_action = runtime::window_action;

namespace {
// Runs every part the way the toolkit does, with a fixed reply for window actions.
template <typename M> std::vector<M> run_all(Task<M> task, const WindowReply& reply = {})
{
    std::vector<M> messages;
    for (auto& part : std::move(task).take_parts()) {
        std::optional<M> message;
        if (auto* job = std::get_if<typename Task<M>::Job>(&part))
            message = job->run();
        else
            message = std::get<typename Task<M>::WindowJob>(part).then(reply);
        if (message)
            messages.push_back(std::move(*message));
    }
    return messages;
}
}

TEST(Task, NoneHasNoParts)
{
    EXPECT_TRUE(Task<int>::none().is_none());
    EXPECT_TRUE(run_all(Task<int>::none()).empty());
}

TEST(Task, PerformAndDoneAndMapCompile)
{
    auto task = Task<int>::batch({ Task<int>::done(1),
        Task<int>::perform([] { return std::string("abc"); },
            [](std::string text) { return static_cast<int>(text.size()); }),
        Task<int>::window(window_action::QueryId {}, [](const WindowReply& reply) {
            return static_cast<int>(std::get<runtime::WindowId>(reply).value);
        }) });
    auto mapped = std::move(task).map([](int value) { return std::to_string(value); });
    auto messages = run_all(std::move(mapped), WindowReply(runtime::WindowId { 7 }));
    EXPECT_EQ(messages, (std::vector<std::string> { "1", "3", "7" }));
}
