// Tasks: work that the toolkit runs off the main thread and that reports back with messages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>
#include "runtime/window.h"

namespace runtime {

namespace detail {
    template <typename T> struct is_optional : std::false_type {
    };
    template <typename T> struct is_optional<std::optional<T>> : std::true_type {
    };

    // A converter may answer a message or an optional message (nothing to report).
    template <typename M, typename R> std::optional<M> as_message(R&& result)
    {
        if constexpr (is_optional<std::decay_t<R>>::value) {
            if (!result)
                return std::nullopt;
            return std::optional<M>(M(std::move(*result)));
        } else {
            return std::optional<M>(M(std::forward<R>(result)));
        }
    }

    template <typename R> struct unwrap_optional {
        using type = R;
    };
    template <typename T> struct unwrap_optional<std::optional<T>> {
        using type = T;
    };
}

// A task is a list of parts; each part reports at most one message. `none` has no part, `batch`
// joins the parts of several tasks, and `map` wraps every message the task will report.
template <typename M> class Task {
public:
    using Message = M;

    // Runs on the pool; its message, if any, goes to update.
    struct Job {
        std::function<std::optional<M>()> run;
    };
    // Runs on the main thread, where the window lives; `then` turns the reply into a message.
    struct WindowJob {
        WindowAction action;
        std::function<std::optional<M>(const WindowReply&)> then;
    };
    using Part = std::variant<Job, WindowJob>;

    Task() = default;

    static Task none() { return Task(); }

    // Delivered on the next loop turn, after no other work.
    static Task done(M message)
    {
        return from_parts(
            { Job { [message = std::move(message)]() -> std::optional<M> { return message; } } });
    }

    // work() runs on the pool; the message is to_message(result), or to_message() when work
    // returns nothing. to_message may answer std::optional<M> to report nothing.
    template <typename F, typename G> static Task perform(F work, G to_message)
    {
        return from_parts(
            { Job { [work = std::move(work), to_message = std::move(to_message)]() mutable {
                if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                    work();
                    return detail::as_message<M>(to_message());
                } else {
                    return detail::as_message<M>(to_message(work()));
                }
            } } });
    }

    static Task batch(std::vector<Task> tasks)
    {
        Task joined;
        for (Task& task : tasks)
            for (Part& part : task.m_parts)
                joined.m_parts.push_back(std::move(part));
        return joined;
    }

    // A window action whose reply is not needed.
    static Task window(WindowAction action)
    {
        return from_parts({ WindowJob { std::move(action),
            [](const WindowReply&) -> std::optional<M> { return std::nullopt; } } });
    }

    // A window action whose reply becomes a message through to_message(const WindowReply&).
    template <typename G> static Task window(WindowAction action, G to_message)
    {
        return from_parts({ WindowJob { std::move(action),
            [to_message = std::move(to_message)](const WindowReply& reply) mutable {
                return detail::as_message<M>(to_message(reply));
            } } });
    }

    // Work on the pool that reports nothing.
    static Task detached(std::function<void()> work)
    {
        return from_parts({ Job { [work = std::move(work)]() -> std::optional<M> {
            work();
            return std::nullopt;
        } } });
    }

    // Wraps each message of this task with f (e.g. into a tab's message); window actions keep
    // their action and have their reply's message wrapped.
    template <typename G>
    auto map(G f) && -> Task<typename detail::unwrap_optional<std::invoke_result_t<G, M>>::type>
    {
        using N = typename detail::unwrap_optional<std::invoke_result_t<G, M>>::type;
        using Target = Task<N>;
        auto shared = std::make_shared<G>(std::move(f));
        std::vector<typename Target::Part> parts;
        parts.reserve(m_parts.size());
        for (Part& part : m_parts) {
            if (auto* job = std::get_if<Job>(&part)) {
                parts.emplace_back(std::in_place_type<typename Target::Job>,
                    [run = std::move(job->run), shared]() {
                        std::optional<M> message = run();
                        if (!message)
                            return std::optional<N>();
                        return detail::as_message<N>((*shared)(std::move(*message)));
                    });
            } else {
                auto& window_job = std::get<WindowJob>(part);
                parts.emplace_back(std::in_place_type<typename Target::WindowJob>,
                    std::move(window_job.action),
                    [then = std::move(window_job.then), shared](const WindowReply& reply) {
                        std::optional<M> message = then(reply);
                        if (!message)
                            return std::optional<N>();
                        return detail::as_message<N>((*shared)(std::move(*message)));
                    });
            }
        }
        m_parts.clear();
        return Target::from_parts(std::move(parts));
    }

    // What the toolkit consumes.
    std::vector<Part> take_parts() && { return std::move(m_parts); }
    const std::vector<Part>& parts() const { return m_parts; }
    bool is_none() const { return m_parts.empty(); }

    static Task from_parts(std::vector<Part> parts)
    {
        Task task;
        task.m_parts = std::move(parts);
        return task;
    }

private:
    std::vector<Part> m_parts;
};

}
