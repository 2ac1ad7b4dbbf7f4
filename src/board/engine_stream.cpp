/*
 * Runs a chess engine as a child process and speaks UCI with it, turning its output into messages
 * for the program. run_engine starts the process and drive_engine runs a Stream over it: first the
 * handshake, then EngineReady with the command sender, then rounds that take the queued commands,
 * restart the search for a new position and read one cycle of output. The steps report to each
 * other through Outcome, and m_cycle gathers what the parser finds between two reports.
 * m_searching has to follow each "go" and "bestmove", since analyse relies on it to tell whether
 * old output is still to come.
 */
#include "board/engine_stream.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>
#include <fmt/format.h>
#include "board/uci_engine.h"

#include "model/message.h"

namespace board {

namespace {
    using ReadStatus = runtime::ChildProcess::ReadStatus;
    using std::chrono::milliseconds;

    constexpr std::size_t engine_message_capacity = 100;

    // Passes each call on to the child process. It holds a reference, so the process has to
    // outlive it, as it does in run_engine.
    class ProcessLink final : public EngineLink {
    public:
        explicit ProcessLink(runtime::ChildProcess& process)
            : m_process(process)
        {
        }
        Result<void> write_line(std::string_view line) override
        {
            return m_process.write_line(line);
        }
        runtime::ChildProcess::ReadResult read_line(
            milliseconds timeout, std::stop_token stop) override
        {
            return m_process.read_line(timeout, std::move(stop));
        }
        std::optional<int> wait_for(milliseconds timeout) override
        {
            return m_process.wait_for(timeout);
        }
        void kill() override { m_process.kill(); }

    private:
        runtime::ChildProcess& m_process;
    };

    // Compares the whole text; a command that is neither of the two is taken as the FEN of a
    // position.
    bool is_end_command(const std::string& command)
    {
        return command == "STOP" || command == "EXIT";
    }

    // Rounds up, so that 0.4 ms left counts as 1 and not as 0, which the callers read as the
    // deadline having passed. A deadline already behind gives 0, not a negative time.
    milliseconds time_left(const runtime::Clock& clock, runtime::Clock::time_point deadline)
    {
        return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(deadline - clock.now()));
    }

    // TimedOut comes from the handshake alone; a pause or a full cycle in read_cycle is Done.
    // Dropped means that a read was stopped: the stream then returns without a further message,
    // and run_engine's process object ends the engine.
    enum class Outcome { Done, TimedOut, EngineEnded, Dropped };

    // Lives for one call of drive_engine and keeps references to that call's arguments. The limit
    // and each FEN go through one_line before they become part of a command, because UCI reads a
    // line break as the end of a command.
    class Stream {
    public:
        Stream(EngineLink& engine, const runtime::Clock& clock, const std::string& limit,
            runtime::Sender<app::Message>& out, std::stop_token stop, const EngineTimings& timings)
            : m_engine(engine)
            , m_clock(clock)
            , m_go("go " + one_line(limit))
            , m_out(out)
            , m_stop(std::move(stop))
            , m_timings(timings)
        {
            // One entry for each line that the handshake asks for with MultiPV; the two numbers
            // have to change together, and so does the one in analyse.
            m_cycle.lines.resize(3);
        }

        void run(const std::string& fen)
        {
            m_black_to_play = black_to_play(fen);
            // The sender leaves this function inside EngineReady, after the handshake, so no
            // command can be queued before the engine has answered.
            auto [sender, receiver] = runtime::channel<std::string>(engine_channel_capacity);
            switch (handshake(fen)) {
            case Outcome::Done:
                break;
            case Outcome::TimedOut:
                return fail_start("Engine took too long to start, aborting...");
            case Outcome::EngineEnded:
                return fail_start("Engine exited during start-up");
            case Outcome::Dropped:
                return;
            }
            if (!deliver(app::Message::EngineReady { std::move(sender) },
                    "Error on the mpsc channel in the engine subscription"))
                return;
            running(receiver);
        }

    private:
        // Reads until a line containing `word`, at most until `deadline`.
        Outcome await_word(std::string_view word, runtime::Clock::time_point deadline)
        {
            for (;;) {
                // Worked out again for each line, so an engine that keeps printing other lines
                // cannot stretch the wait.
                milliseconds left = time_left(m_clock, deadline);
                if (left.count() == 0)
                    return Outcome::TimedOut;
                auto read = m_engine.read_line(left, m_stop);
                switch (read.status) {
                case ReadStatus::Line:
                    if (read.line.find(word) != std::string::npos)
                        return Outcome::Done;
                    break;
                case ReadStatus::TimedOut:
                    return Outcome::TimedOut;
                case ReadStatus::Closed:
                    return Outcome::EngineEnded;
                case ReadStatus::Stopped:
                    return Outcome::Dropped;
                }
            }
        }

        Outcome handshake(const std::string& fen)
        {
            // Both waits share this deadline: when "uciok" takes 5 of the default 7 seconds,
            // "readyok" has 2 left.
            auto deadline = m_clock.now() + m_timings.handshake;
            if (!m_engine.write_line("uci"))
                return Outcome::EngineEnded;
            if (Outcome got = await_word("uciok", deadline); got != Outcome::Done)
                return got;
            if (!m_engine.write_line("ucinewgame") || !m_engine.write_line("isready"))
                return Outcome::EngineEnded;
            if (Outcome got = await_word("readyok", deadline); got != Outcome::Done)
                return got;
            // The options have to reach the engine before "go", as they shape the search that it
            // starts. The chain stops at the first write that fails.
            bool written = m_engine.write_line("setoption name UCI_AnalyseMode value true")
                && m_engine.write_line("setoption name MultiPV value 3")
                && m_engine.write_line("position fen " + one_line(fen))
                && m_engine.write_line(m_go);
            m_searching = true;
            return written ? Outcome::Done : Outcome::EngineEnded;
        }

        void fail_start(std::string_view reason)
        {
            fmt::print(stderr, "{}\n", reason);
            // The engine is ended before the message goes out, so the program hears of the stop
            // after the process has quit or been sent its kill.
            quit(true);
            deliver(app::Message::StopEngine { false }, "Error on the mpsc channel");
        }

        // "stop" and "quit", then a kill if the engine lingers.
        void quit(bool report)
        {
            (void)m_engine.write_line("stop");
            (void)m_engine.write_line("quit");
            // Tests whether there is an exit code, not its value: an engine that quits with 0 has
            // ended too.
            if (m_engine.wait_for(m_timings.quit_wait))
                return;
            if (report)
                fmt::print(stderr,
                    "Error: timed out after {} ms\nEngine didn't quit, killing the process now... "
                    "\n",
                    m_timings.quit_wait.count());
            m_engine.kill();
            if (!m_engine.wait_for(m_timings.kill_wait) && report)
                fmt::print(stderr, "Error killing the engine process: timed out after {} ms\n",
                    m_timings.kill_wait.count());
        }

        void running(runtime::Receiver<std::string>& commands)
        {
            // Commands are looked at between rounds, so one that arrives during a reading cycle
            // waits for that cycle to end, about 200 ms at most with the default cycle_cap.
            for (;;) {
                // Only the newest position matters; an end command ends everything queued.
                std::optional<std::string> position;
                while (std::optional<std::string> command = commands.try_receive()) {
                    if (is_end_command(*command))
                        return end(*command == "EXIT", commands);
                    // With two positions queued, the second alone is analysed; with "STOP" behind
                    // them, neither is.
                    position = std::move(command);
                }
                // A cycle in which nothing arrived and the position stayed has nothing to show:
                // a silent or finished engine sends no outputs, so the window can rest.
                m_heard = position.has_value();
                Outcome outcome = position ? analyse(*position) : Outcome::Done;
                if (outcome == Outcome::Done)
                    outcome = read_cycle();
                if (outcome == Outcome::Dropped)
                    return;
                if (m_heard
                    && !deliver(app::Message::EngineOutputReceived { m_cycle },
                        "Error on the mpsc channel"))
                    return;
                // Tested after the report, so that the lines read in the round in which the engine
                // exited still reach the window before StopEngine.
                if (outcome == Outcome::EngineEnded)
                    return engine_ended();
            }
        }

        // The old search's last lines belong to the old position: they are read and dropped
        // until its "bestmove", so that nothing of it is shown with the new position's sign.
        Outcome analyse(const std::string& fen)
        {
            // Cleared here as well as in read_cycle: when a write below fails, read_cycle is
            // skipped but running still reports m_cycle, which must not carry the old position's
            // values.
            m_cycle.evaluation.reset();
            m_cycle.best_move.reset();
            if (!m_engine.write_line("stop"))
                return Outcome::EngineEnded;
            auto deadline = m_clock.now() + m_timings.bestmove_wait;
            // Skipped when the search has already ended by itself: no second "bestmove" would
            // come, and waiting for it would cost the whole bestmove_wait.
            while (m_searching) {
                milliseconds left = time_left(m_clock, deadline);
                // An engine that sends no "bestmove" in time is given the new position all the
                // same.
                if (left.count() == 0)
                    break;
                auto read = m_engine.read_line(left, m_stop);
                if (read.status == ReadStatus::Line && read.line.starts_with("bestmove"))
                    m_searching = false;
                else if (read.status == ReadStatus::Closed)
                    return Outcome::EngineEnded;
                else if (read.status == ReadStatus::Stopped)
                    return Outcome::Dropped;
            }
            m_black_to_play = black_to_play(fen);
            // A position with one legal move yields a single line; the other two entries must not
            // keep the old position's text.
            m_cycle.lines.assign(3, std::string());
            m_searching = true;
            if (!m_engine.write_line("position fen " + one_line(fen)) || !m_engine.write_line(m_go))
                return Outcome::EngineEnded;
            return Outcome::Done;
        }

        // Reads until the engine has been silent for `silence`, or for at most `cycle_cap`.
        Outcome read_cycle()
        {
            // m_cycle.lines is not cleared here but in analyse, so a cycle starts with the lines
            // that earlier cycles of the same search left.
            m_cycle.evaluation.reset();
            m_cycle.best_move.reset();
            auto deadline = m_clock.now() + m_timings.cycle_cap;
            for (;;) {
                milliseconds left = time_left(m_clock, deadline);
                if (left.count() == 0)
                    return Outcome::Done;
                // With 30 ms of the cycle left, the read waits 30 ms and not the 50 of `silence`,
                // so that the cap holds.
                auto read = m_engine.read_line(std::min(left, m_timings.silence), m_stop);
                switch (read.status) {
                case ReadStatus::Line:
                    m_heard = true;
                    // The search reached its limit by itself; analyse must know this when the next
                    // position comes.
                    if (read.line.starts_with("bestmove"))
                        m_searching = false;
                    parse_engine_line(read.line, m_black_to_play, m_cycle);
                    break;
                case ReadStatus::TimedOut:
                    return Outcome::Done;
                case ReadStatus::Closed:
                    return Outcome::EngineEnded;
                case ReadStatus::Stopped:
                    return Outcome::Dropped;
                }
            }
        }

        void end(bool exiting, runtime::Receiver<std::string>& commands)
        {
            quit(false);
            deliver(app::Message::StopEngine { exiting }, "Error on the mpsc channel");
            // Later commands fail at the sender instead of queueing for nobody.
            {
                // The local takes over the receiver and is destroyed at the closing brace, which
                // closes the channel now, although `commands` itself lives on in run.
                runtime::Receiver<std::string> closed = std::move(commands);
            }
            // Stays here until the stream is stopped from outside, whereas engine_ended lets it
            // return at once.
            while (m_clock.sleep_for(milliseconds(10), m_stop)) { }
        }

        // The engine exited by itself: one stop message, not a stream of empty outputs.
        void engine_ended()
        {
            fmt::print(stderr, "Error communicating with engine: it has exited\n");
            // EngineEnded says no more than that a write failed or the output closed. The process
            // may still be running, so it is killed before the wait.
            m_engine.kill();
            (void)m_engine.wait_for(m_timings.kill_wait);
            deliver(app::Message::StopEngine { false }, "Error on the mpsc channel");
        }

        // False means that the message could not be handed on; run and running then return. A
        // failure after a requested stop is expected and prints nothing.
        bool deliver(app::Message message, std::string_view error)
        {
            if (m_out.send(std::move(message)))
                return true;
            if (!m_stop.stop_requested())
                fmt::print(stderr, "{}\n", error);
            return false;
        }

        EngineLink& m_engine;
        const runtime::Clock& m_clock;
        std::string m_go;
        runtime::Sender<app::Message>& m_out;
        std::stop_token m_stop;
        const EngineTimings& m_timings;
        // Copied into each report, not moved, because its lines carry over into the next cycle.
        EngineOutput m_cycle;
        bool m_black_to_play = false;
        // True from a "go" until its "bestmove" has been read.
        bool m_searching = false;
        bool m_heard = false; // a line arrived, or the position changed, in this cycle
    };
}

void drive_engine(EngineLink& engine, const runtime::Clock& clock, const std::string& limit,
    const std::string& fen, runtime::Sender<app::Message>& out, std::stop_token stop,
    const EngineTimings& timings)
{
    Stream(engine, clock, limit, out, std::move(stop), timings).run(fen);
}

void run_engine(std::string path, std::string limit, std::string fen,
    runtime::Sender<app::Message> out, std::stop_token stop)
{
    Result<runtime::ChildProcess> process = runtime::ChildProcess::start({ .program = path });
    if (!process) {
        fmt::print(stderr, "Failed to start engine: {}\n", process.error().message);
        // A failed start is reported like an engine that stopped, so the program is not left
        // waiting for EngineReady.
        out.send(app::Message::StopEngine { false });
        return;
    }
    ProcessLink link(*process);
    drive_engine(link, runtime::Clock::system(), limit, fen, out, std::move(stop));
    // The process is killed, if it still runs, and reaped as it goes out of scope.
}

runtime::Subscription<app::Message> engine_subscription(
    std::string path, std::string limit, std::string fen)
{
    // Taken before the call below, because the order in which arguments are evaluated is open:
    // beside the moves into the lambda, it could see emptied texts.
    std::uint64_t identity = runtime::identity("engine", path, limit, fen);
    return runtime::Subscription<app::Message>::stream(identity, engine_message_capacity,
        [path = std::move(path), limit = std::move(limit), fen = std::move(fen)](
            runtime::Sender<app::Message> out, std::stop_token stop) {
            // The three texts are passed as copies, so the lambda still holds them if it is called
            // again.
            run_engine(path, limit, fen, std::move(out), std::move(stop));
        });
}

}
