// The application loop: the program is five functions (boot, update, view, subscription,
// theme) and the window settings; run() owns the window and calls them on the main thread.
//
//   toolkit::run<AppState, Message>({
//       .boot = boot, .update = update, .view = view,
//       .subscription = subscription, .theme = theme,
//       .window = window_settings,
//   });
//
// Each turn of the loop waits for input, a message from a worker or the next frame; turns the
// window's events into messages through the event subscriptions; hands every queued message to
// update, one at a time, starting the tasks it returns; then diffs the subscriptions and builds
// the element tree once through view. The tree is also rebuilt on a resize, never per frame.
// Frames are drawn while something changes or moves and for a few frames after input; an idle
// window sleeps in SDL_WaitEventTimeout.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "runtime/executor.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "runtime/window.h"
#include "toolkit/element.h"
#include "toolkit/surface.h"
#include "toolkit/theme.h"
#include "toolkit/window.h"

namespace toolkit {

template <typename State, typename Message> struct Application {
    std::function<std::pair<State, runtime::Task<Message>>()> boot;
    std::function<runtime::Task<Message>(State&, Message)> update;
    std::function<Element<Message>(const State&)> view;
    std::function<runtime::Subscription<Message>(const State&)> subscription;
    std::function<Theme(const State&)> theme;
    WindowSettings window;
};

namespace detail {

    // When to draw and how long to sleep; not a template, so it is compiled and tested once.
    class FramePacer {
    public:
        // Frames drawn after input or a message, so hover and ImGui's popups settle.
        static constexpr int settle_frames = 3;
        static constexpr int frame_ms = 16; // about 60 frames a second at most
        static constexpr int idle_ms = 1000;

        void poke() { m_frames_left = settle_frames; }
        bool wants_frame(bool animating) const { return animating || m_frames_left > 0; }
        void drew() { m_frames_left = m_frames_left > 0 ? m_frames_left - 1 : 0; }
        // How long the next wait may last, given the milliseconds since the last frame began.
        int wait_ms(bool animating, long since_frame_ms, bool work_queued) const;

    private:
        int m_frames_left = settle_frames;
    };

    long now_ms();

    // Messages from workers and streams, each with the receipt that keeps its stream's count of
    // undelivered messages until update has it.
    template <typename Message> class Inbox {
    public:
        void push(Message message, runtime::Receipt receipt)
        {
            {
                std::lock_guard lock(m_mutex);
                m_items.emplace_back(std::move(message), std::move(receipt));
            }
            Window::wake();
        }
        std::deque<std::pair<Message, runtime::Receipt>> take()
        {
            std::lock_guard lock(m_mutex);
            return std::exchange(m_items, {});
        }

    private:
        std::mutex m_mutex;
        std::deque<std::pair<Message, runtime::Receipt>> m_items;
    };

    template <typename State, typename Message> class Loop {
    public:
        using Task = runtime::Task<Message>;
        using WindowJob = typename Task::WindowJob;

        Loop(Application<State, Message>& app, Window& window, runtime::Executor& executor)
            : m_app(app)
            , m_window(window)
            , m_executor(executor)
            , m_inbox(std::make_shared<Inbox<Message>>())
        {
        }

        void run()
        {
            auto [state, first] = m_app.boot();
            m_state.emplace(std::move(state));
            std::weak_ptr<Inbox<Message>> inbox = m_inbox;
            m_tracker.emplace(m_executor, [inbox](Message message, runtime::Receipt receipt) {
                if (auto alive = inbox.lock())
                    alive->push(std::move(message), std::move(receipt));
            });
            start(std::move(first));
            after_updates();

            long last_frame = 0;
            while (!m_window.is_closed()) {
                bool animating = m_surface.animating();
                bool queued = !m_ready.empty() || !m_screenshots.empty();
                int timeout = m_pacer.wait_ms(animating, now_ms() - last_frame, queued);
                auto pumped = m_window.wait(timeout);
                take_input(pumped);
                for (auto& [message, receipt] : m_inbox->take())
                    if (!receipt.stale())
                        m_ready.push_back({ std::move(message), std::move(receipt) });
                if (!m_ready.empty()) {
                    handle_ready();
                    if (m_window.is_closed())
                        break;
                    after_updates();
                    m_pacer.poke();
                } else if (m_resized) {
                    rebuild_view();
                }
                m_resized = false;
                if (m_window.is_closed())
                    break;
                if (m_pacer.wants_frame(m_surface.animating()) || !m_screenshots.empty()) {
                    last_frame = now_ms();
                    draw();
                }
            }
        }

    private:
        struct Ready {
            Message message;
            runtime::Receipt receipt;
        };

        void take_input(Window::Pumped& pumped)
        {
            if (pumped.activity || pumped.woken)
                m_pacer.poke();
            for (auto& input : pumped.inputs) {
                if (std::holds_alternative<runtime::event::Resized>(input.event))
                    m_resized = true;
                for (auto& message : m_tracker->dispatch(input.event, input.captured))
                    m_ready.push_back({ std::move(message), {} });
            }
        }

        // Messages go to update strictly one at a time and in arrival order; the messages that
        // window actions answer join the end of the same batch.
        void handle_ready()
        {
            while (!m_ready.empty()) {
                Ready ready = std::move(m_ready.front());
                m_ready.pop_front();
                ready.receipt.release();
                start(m_app.update(*m_state, std::move(ready.message)));
            }
        }

        void start(Task task)
        {
            for (auto& part : std::move(task).take_parts()) {
                if (auto* job = std::get_if<typename Task::Job>(&part)) {
                    std::weak_ptr<Inbox<Message>> inbox = m_inbox;
                    m_executor.post([run = std::move(job->run), inbox]() {
                        std::optional<Message> message = run();
                        if (!message)
                            return;
                        if (auto alive = inbox.lock())
                            alive->push(std::move(*message), {});
                    });
                } else {
                    run_window_job(std::move(std::get<WindowJob>(part)));
                }
            }
        }

        void run_window_job(WindowJob job)
        {
            if (std::holds_alternative<runtime::window_action::TakeScreenshot>(job.action)) {
                m_screenshots.push_back(std::move(job)); // answered by the next frame
                return;
            }
            // Answered before the view is built again, so from the layout the user saw.
            runtime::WindowReply reply
                = std::holds_alternative<runtime::window_action::FindZones>(job.action)
                ? runtime::WindowReply(
                    find_zones(m_surface, std::get<runtime::window_action::FindZones>(job.action)))
                : m_window.perform(job.action);
            if (job.then)
                if (auto message = job.then(reply))
                    m_ready.push_back({ std::move(*message), {} });
        }

        void after_updates()
        {
            m_tracker->sync(m_app.subscription(*m_state));
            rebuild_view();
        }

        void rebuild_view()
        {
            m_element.emplace(m_app.view(*m_state));
            m_surface.set_root(m_element->take_node());
        }

        void draw()
        {
            // The layout tells the fonts what the texts need; begin_frame then grows the atlas.
            // A minimised window's frames are empty and need no glyphs.
            if (!m_window.is_minimized())
                m_surface.prepare(m_window.resources(), m_window.size());
            if (m_window.begin_frame())
                m_surface.invalidate();
            m_theme.emplace(m_app.theme(*m_state)); // asked whenever the window draws
            auto emitted = m_surface.frame(*m_theme, m_window.resources());
            bool read_back = !m_screenshots.empty();
            auto shot = m_window.end_frame(m_theme->palette().background, read_back);
            m_pacer.drew();
            // A canvas drew a text the atlas lacks: the next frame has it.
            if (m_window.fonts().is_stale())
                m_pacer.poke();
            for (auto& e : emitted)
                if (auto message = m_element->message(e))
                    m_ready.push_back({ std::move(*message), {} });
            if (read_back && shot) {
                runtime::WindowReply reply = std::move(*shot);
                for (auto& job : std::exchange(m_screenshots, {}))
                    if (job.then)
                        if (auto message = job.then(reply))
                            m_ready.push_back({ std::move(*message), {} });
            }
        }

        Application<State, Message>& m_app;
        Window& m_window;
        runtime::Executor& m_executor;
        std::shared_ptr<Inbox<Message>> m_inbox;
        std::optional<State> m_state;
        std::optional<runtime::SubscriptionTracker<Message>> m_tracker;
        std::optional<Theme> m_theme;
        std::optional<Element<Message>> m_element;
        Surface m_surface;
        FramePacer m_pacer;
        std::deque<Ready> m_ready;
        std::vector<WindowJob> m_screenshots;
        bool m_resized = false;
    };

}

// Runs the application until update closes the window (window_action::Close). The window's
// close button only reports event::CloseRequested to the event subscriptions. Fails when the
// window or the graphics back end cannot be created; the text reads well after "Error: ".
template <typename State, typename Message> Result<void> run(Application<State, Message> app)
{
    auto window = Window::open(std::move(app.window));
    if (!window)
        return tl::unexpected(window.error());
    {
        detail::Loop<State, Message> loop(app, **window, runtime::Executor::shared());
        loop.run();
    }
    return {};
}

}
