/*
 * Runs the program's update loop without a window, for tests. Each message goes through update;
 * the returned task's jobs run on the executor and its window actions are recorded and answered at
 * once, and the subscriptions are then matched to the new state. Results of jobs and streams come
 * back through a locked inbox, replies to window actions through m_ready. The state changes only
 * on the thread that calls send, run_until or run_for.
 */
#include "app/program_loop.h"

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "openings/scrambled.h"
#include "openings/start_data.h"

namespace app_test {

app::AppState new_state(const app::PellmoraConfig& settings)
{
    app::AppState state = app::initial_state(settings, settings, true);
    state.opening_names = openings::build_opening_names(openings::embedded_opening_table());
    return state;
}

app::AppState new_state()
{
    return new_state(app::default_settings());
}

void ProgramLoop::Inbox::push(app::Message message, runtime::Receipt receipt)
{
    {
        std::lock_guard lock(mutex);
        items.emplace_back(std::move(message), std::move(receipt));
    }
    arrived.notify_all();
}

ProgramLoop::ProgramLoop(app::AppState state)
    : m_state(std::move(state))
{
    // Callbacks hold the inbox weakly, so one that fires after the loop is gone drops its message.
    std::weak_ptr<Inbox> inbox = m_inbox;
    m_tracker.emplace(m_executor, [inbox](app::Message message, runtime::Receipt receipt) {
        if (auto alive = inbox.lock())
            alive->push(std::move(message), std::move(receipt));
    });
    m_tracker->sync(app::subscription(m_state));
}

ProgramLoop::~ProgramLoop()
{
    m_tracker.reset();
}

void ProgramLoop::send(app::Message message)
{
    // Handles what has already arrived first, so the new message does not overtake it.
    run_for(std::chrono::milliseconds(0));
    handle(std::move(message));
}

void ProgramLoop::handle(app::Message message)
{
    if (on_message)
        on_message(message);
    ++kinds_handled[message.kind.index()];
    start(app::update(m_state, std::move(message)));
    m_tracker->sync(app::subscription(m_state));
}

void ProgramLoop::start(app::Task task)
{
    for (auto& part : std::move(task).take_parts()) {
        if (auto* job = std::get_if<app::Task::Job>(&part)) {
            std::weak_ptr<Inbox> inbox = m_inbox;
            m_executor.post([run = std::move(job->run), inbox] {
                std::optional<app::Message> message = run();
                if (!message)
                    return;
                if (auto alive = inbox.lock())
                    alive->push(std::move(*message), {});
            });
            continue;
        }
        auto& window_job = std::get<app::Task::WindowJob>(part);
        window_actions.push_back(window_job.action);
        runtime::WindowReply reply
            = window_reply ? window_reply(window_job.action) : runtime::WindowReply {};
        if (window_job.then)
            if (auto message = window_job.then(reply))
                m_ready.push_back(std::move(*message));
    }
}

std::optional<std::pair<app::Message, runtime::Receipt>> ProgramLoop::next(
    std::chrono::steady_clock::time_point until)
{
    // Needs no lock, as other threads push only to the inbox.
    if (!m_ready.empty()) {
        app::Message message = std::move(m_ready.front());
        m_ready.pop_front();
        return std::pair { std::move(message), runtime::Receipt {} };
    }
    std::unique_lock lock(m_inbox->mutex);
    for (;;) {
        while (!m_inbox->items.empty()) {
            auto item = std::move(m_inbox->items.front());
            m_inbox->items.pop_front();
            if (!item.second.stale()) // a stream that update no longer asks for
                return item;
        }
        // A message can arrive just as the wait times out, so only an empty inbox ends it.
        if (m_inbox->arrived.wait_until(lock, until) == std::cv_status::timeout
            && m_inbox->items.empty())
            return std::nullopt;
    }
}

bool ProgramLoop::run_until(
    const std::function<bool(const app::AppState&)>& done, std::chrono::milliseconds limit)
{
    // One deadline covers the whole call; messages do not extend it.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done(m_state)) {
        auto item = next(until);
        if (!item)
            return done(m_state);
        item->second.release();
        handle(std::move(item->first));
    }
    return true;
}

void ProgramLoop::run_for(std::chrono::milliseconds time)
{
    // The condition is never met, so this ends once the time is up and nothing is waiting; zero
    // just drains the queues.
    run_until([](const app::AppState&) { return false; }, time);
}

}
