// Looks inside tasks without running the toolkit: the window actions they ask for, and the
// messages their jobs and replies produce.
#pragma once

#include <optional>
#include <vector>
#include "app/task.h"

namespace app_test {

// The window actions of the task, in order.
inline std::vector<runtime::WindowAction> window_actions(const app::Task& task)
{
    std::vector<runtime::WindowAction> actions;
    for (const auto& part : task.parts())
        if (auto* job = std::get_if<app::Task::WindowJob>(&part))
            actions.push_back(job->action);
    return actions;
}

template <typename Action> bool asks_only(const app::Task& task)
{
    auto actions = window_actions(task);
    return task.parts().size() == 1 && actions.size() == 1
        && std::holds_alternative<Action>(actions[0]);
}

// Runs the task's only part: a job on this thread, or a window job given `reply`.
inline std::optional<app::Message> run_single(
    app::Task task, const runtime::WindowReply& reply = {})
{
    auto parts = std::move(task).take_parts();
    if (parts.size() != 1)
        return std::nullopt;
    if (auto* job = std::get_if<app::Task::Job>(&parts[0]))
        return job->run();
    return std::get<app::Task::WindowJob>(parts[0]).then(reply);
}

}
