// An engine link for the stream's tests that runs on a fake clock: a read takes the time of the
// next scripted line, or its whole time-out when none is due, and the clock moves on by as much.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include "board/engine_stream.h"
#include "runtime/clock.h"

namespace board_test {

using std::chrono::milliseconds;

class ScriptedEngine final : public board::EngineLink {
public:
    // Called on the stream's thread with each line written, to script the engine's answers.
    using Responder = std::function<void(const std::string& line, ScriptedEngine&)>;

    ScriptedEngine(runtime::FakeClock& clock, Responder respond)
        : m_clock(clock)
        , m_respond(std::move(respond))
    {
    }

    // A line the engine prints `after` the previous one has been read.
    void say(std::string line, milliseconds after = milliseconds(0))
    {
        std::lock_guard lock(m_mutex);
        m_script.push_back({ std::move(line), after });
    }
    // The engine's output ends once the scripted lines are read.
    void end_output()
    {
        std::lock_guard lock(m_mutex);
        m_output_ended = true;
    }
    // Reads wait, for real, until release(): lets a test queue commands between two reads.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    bool quits_on_quit = true; // set before the stream starts

    std::vector<std::string> written() const
    {
        std::lock_guard lock(m_mutex);
        return m_written;
    }
    // When each line was written, on the fake clock.
    std::vector<runtime::Clock::time_point> written_at() const
    {
        std::lock_guard lock(m_mutex);
        return m_written_at;
    }
    bool killed() const
    {
        std::lock_guard lock(m_mutex);
        return m_killed;
    }

    Result<void> write_line(std::string_view line) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_exited)
                return fail("the engine has exited");
            m_written.emplace_back(line);
            m_written_at.push_back(m_clock.now());
            if (line == "quit" && quits_on_quit)
                m_exited = true;
        }
        if (m_respond)
            m_respond(std::string(line), *this);
        return {};
    }

    runtime::ChildProcess::ReadResult read_line(milliseconds timeout, std::stop_token stop) override
    {
        using Status = runtime::ChildProcess::ReadStatus;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, stop, [&] { return !m_held; });
        if (stop.stop_requested())
            return { Status::Stopped, {} };
        if (m_script.empty()) {
            if (m_output_ended)
                return { Status::Closed, {} };
            lock.unlock();
            m_clock.advance(timeout);
            return { Status::TimedOut, {} };
        }
        Scripted& next = m_script.front();
        if (next.after > timeout) {
            next.after -= timeout;
            lock.unlock();
            m_clock.advance(timeout);
            return { Status::TimedOut, {} };
        }
        milliseconds after = next.after;
        std::string line = std::move(next.line);
        m_script.pop_front();
        lock.unlock();
        m_clock.advance(after);
        return { Status::Line, std::move(line) };
    }

    std::optional<int> wait_for(milliseconds timeout) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_exited)
                return 0;
        }
        m_clock.advance(timeout);
        return std::nullopt;
    }

    void kill() override
    {
        std::lock_guard lock(m_mutex);
        m_killed = true;
        m_exited = true;
    }

private:
    struct Scripted {
        std::string line;
        milliseconds after;
    };
    runtime::FakeClock& m_clock;
    Responder m_respond;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Scripted> m_script;
    std::vector<std::string> m_written;
    std::vector<runtime::Clock::time_point> m_written_at;
    bool m_output_ended = false;
    bool m_held = false;
    bool m_exited = false;
    bool m_killed = false;
};

// Answers the handshake at once.
inline void answer_handshake(const std::string& line, ScriptedEngine& engine)
{
    if (line == "uci")
        engine.say("uciok");
    else if (line == "isready")
        engine.say("readyok");
}

}
