// The program's loop without its window, for tests that follow a user's actions through the
// whole program: every message goes to app::update one at a time, the jobs of the tasks it
// returns run on a pool of workers, and after each update the subscriptions are synced as the
// toolkit syncs them, so the engine stream runs a real engine exactly as the program runs it.
//
//   app_test::ProgramLoop loop(app_test::new_state());
//   loop.send(app::Message::ModeSelected { board::PlayMode::Engine });
//   ASSERT_TRUE(loop.run_until([](const app::AppState& s) { return s.engine_sender; }, 10s));
//
// Window actions (there is no window) are answered by `window_reply`, std::monostate unless a
// test sets it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include "app/task.h"
#include "model/message.h"
#include "model/state.h"
#include "runtime/executor.h"
#include "runtime/subscription.h"

namespace app_test {

// A fresh state as boot builds it from the settings, without boot's files and audio.
app::AppState new_state(const app::PellmoraConfig& settings);
app::AppState new_state();

class ProgramLoop {
public:
    explicit ProgramLoop(app::AppState state);
    ~ProgramLoop(); // stops the streams (the engine quits) and waits for the workers
    ProgramLoop(const ProgramLoop&) = delete;
    ProgramLoop& operator=(const ProgramLoop&) = delete;

    // A message from the user's side (a click, a button): handed to update at once, after the
    // messages that are already waiting.
    void send(app::Message message);

    // Hands the waiting and arriving messages to update until `done` holds (tested after each
    // update and at the start) or `limit` has passed; true when it holds.
    bool run_until(
        const std::function<bool(const app::AppState&)>& done, std::chrono::milliseconds limit);
    // Hands over every message that arrives within `time`.
    void run_for(std::chrono::milliseconds time);

    const app::AppState& state() const { return m_state; }
    // Setting up what a user would have set before the test's first action.
    app::AppState& state_for_setup() { return m_state; }

    // Called with every message before update takes it.
    std::function<void(const app::Message&)> on_message;
    std::function<runtime::WindowReply(const runtime::WindowAction&)> window_reply;
    // The window actions update asked for, in order.
    std::vector<runtime::WindowAction> window_actions;
    // How many messages of each kind update was given.
    std::vector<std::size_t> kinds_handled = std::vector<std::size_t>(app::message_kind_count);

private:
    struct Inbox {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<std::pair<app::Message, runtime::Receipt>> items;
        void push(app::Message message, runtime::Receipt receipt);
    };

    void handle(app::Message message);
    void start(app::Task task);
    std::optional<std::pair<app::Message, runtime::Receipt>> next(
        std::chrono::steady_clock::time_point until);

    app::AppState m_state;
    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
    std::deque<app::Message> m_ready; // answers of window actions, handled before the inbox
    runtime::Executor m_executor { 4 };
    std::optional<runtime::SubscriptionTracker<app::Message>> m_tracker;
};

}
