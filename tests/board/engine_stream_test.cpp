/*
 * Checks how a chess engine is driven over UCI, first by rule and then with real programs. The
 * scripted half runs board::drive_engine on its own thread with a fake clock, so timeouts of
 * seconds can be checked to the millisecond; the other half runs board::run_engine on child
 * processes and looks for leftovers in /proc. In both, a test reads messages from a channel, takes
 * the command sender out of the first one, EngineReady, and sends positions or end commands back
 * through it. A run ends with a StopEngine message or by being dropped, and the stream's thread is
 * joined before its state goes away.
 */
#include "board/engine_stream.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <gtest/gtest.h>
#include <unistd.h>
#include "board/scripted_engine.h"
#include "chess/fen.h"
#include "chess/uci.h"

#include "model/message.h"

namespace {

using namespace std::chrono_literals;
using board_test::answer_handshake;
using board_test::ScriptedEngine;
using std::chrono::milliseconds;
using Clock = runtime::Clock;

const std::string start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black to move with White's queen missing, so the position tests both the turn of the score's
// sign and a clearly negative evaluation.
const std::string black_fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 0 2";

// The pointer leads into the message and is null for another kind, so it is good only while that
// message lives. Callers keep the message in a named variable.
template <typename K> const K* as(const app::Message& message)
{
    return std::get_if<K>(&message.kind);
}

// A copy of the message's payload when it is of kind K.
template <typename K> std::optional<K> kind(const app::Message& message)
{
    // Copying lets callers pass a temporary such as run.next().message and keep the result.
    if (const K* payload = as<K>(message))
        return *payload;
    return std::nullopt;
}

bool is_output(const app::Message& message)
{
    return as<app::Message::EngineOutputReceived>(message) != nullptr;
}

// Measures from the clock's zero time point, where the fake clock's readings begin, so a stamp
// reads as the time elapsed in the run.
milliseconds since_start(Clock::time_point at)
{
    return std::chrono::duration_cast<milliseconds>(at - Clock::time_point {});
}

// The lines written to the engine from the first one equal to `from` on.
std::vector<std::string> tail_from(const std::vector<std::string>& lines, const std::string& from)
{
    // When `from` was never written the range is empty, so a comparison with the expected lines
    // fails plainly.
    auto at = std::find(lines.begin(), lines.end(), from);
    return { at, lines.end() };
}

// ---------------------------------------------------------------------------------------------
// The stream's rules on a fake clock, against a scripted engine.

struct Stamped {
    // Taken as the message passes through the mapped sender, not when the test gets round to
    // reading it, so a slow test doesn't distort it.
    Clock::time_point at;
    app::Message message;
};

// Owns the clock, the engine and the thread that runs the stream. The stream starts in the
// constructor, and tests then talk to it only through messages and the scripted engine.
class ScriptedRun {
public:
    // With Never the engine stays after "quit", which forces the stream to kill it; tests tell the
    // two apart by engine.killed().
    enum class Quits { OnQuit, Never };

    explicit ScriptedRun(ScriptedEngine::Responder respond, Quits quits = Quits::OnQuit,
        std::string limit = "depth 40", std::string fen = start_fen,
        board::EngineTimings timings = {})
        : engine(clock, std::move(respond))
    {
        // Set before the thread starts, as the stream's thread uses the engine from then on.
        engine.quits_on_quit = quits == Quits::OnQuit;
        // The channel and drive_engine get tokens of the same stop source, so one request in the
        // destructor reaches both.
        auto [sender, receiver] = runtime::channel<Stamped>(100, m_stop.get_token());
        m_messages = std::move(receiver);
        // The stream sends plain messages and this wrapper adds the time. It captures `this`, so
        // the run must stay at its address.
        m_out = runtime::map_sender<app::Message>(std::move(sender), [this](app::Message message) {
            return Stamped { clock.now(), std::move(message) };
        });
        // The text and timings are captured by copy because the constructor's parameters are gone
        // while the thread still runs. Everything else the thread touches is set up above.
        m_thread = std::thread([this, limit, fen, timings] {
            board::drive_engine(engine, clock, limit, fen, m_out, m_stop.get_token(), timings);
            m_finished = true;
        });
    }
    // The order matters: the stop is requested first, then an engine that a test left in hold() is
    // let go, since the join could otherwise wait for ever. The join comes before the members that
    // the thread uses are destroyed.
    ~ScriptedRun()
    {
        m_stop.request_stop();
        engine.release();
        m_thread.join();
    }

    Stamped next()
    {
        // Five seconds of wall time, whatever the fake clock says. A stream that sends nothing
        // makes the test fail with an exception instead of hanging.
        std::optional<Stamped> message = m_messages.receive_for(5s);
        if (!message)
            throw std::runtime_error("no message from the stream");
        return std::move(*message);
    }
    // The next message within `real` milliseconds of wall time, if any.
    std::optional<Stamped> poll(milliseconds real) { return m_messages.receive_for(real); }
    // Takes the first message off the channel, so it has to come before other reads. The sender is
    // copied out because the message ends with this function.
    board::EngineSender ready()
    {
        Stamped first = next();
        auto* ready = as<app::Message::EngineReady>(first.message);
        if (!ready)
            throw std::runtime_error("the first message is not EngineReady");
        return ready->sender;
    }
    // Strict on purpose: another kind of message throws, so a test that calls this also checks
    // that nothing else came in between.
    board::EngineOutput next_output()
    {
        Stamped message = next();
        auto* output = as<app::Message::EngineOutputReceived>(message.message);
        if (!output)
            throw std::runtime_error("not an engine output");
        return output->output;
    }
    // True once the stream's body has returned by itself, waiting a little for it.
    bool finishes()
    {
        // At most 200 waits of 5 ms, about a second of real time.
        for (int i = 0; i < 200 && !m_finished; ++i)
            std::this_thread::sleep_for(5ms);
        return m_finished;
    }

    runtime::FakeClock clock;
    // Declared after the clock, because it is built with it and members are initialised in order
    // of declaration.
    ScriptedEngine engine;

private:
    std::stop_source m_stop;
    runtime::Receiver<Stamped> m_messages;
    runtime::Sender<app::Message> m_out;
    // Written by the stream's thread and read by the test's, hence atomic.
    std::atomic<bool> m_finished = false;
    std::thread m_thread;
};

TEST(EngineStream, StartsWithTheHandshakeAndKeepsEveryTextOnOneLine)
{
    // Both texts carry line breaks that would start a command of their own if they reached the
    // engine as they are.
    ScriptedRun run(answer_handshake, ScriptedRun::Quits::OnQuit,
        "depth 5\r\nsetoption name Debug Log File value x", "8/8/8/8/8/8/8/K6k w - - 0 1\nquit");
    run.ready();
    // Each break character becomes one blank: "\r\n" leaves two after "depth 5" and "\n" leaves
    // one before "quit". The whole list can be compared at once because EngineReady is expected
    // only after "go" is written.
    EXPECT_EQ(run.engine.written(),
        (std::vector<std::string> { "uci", "ucinewgame", "isready",
            "setoption name UCI_AnalyseMode value true", "setoption name MultiPV value 3",
            "position fen 8/8/8/8/8/8/8/K6k w - - 0 1 quit",
            "go depth 5  setoption name Debug Log File value x" }));
}

TEST(EngineStream, ReportsEachBurstAfterFiftyMillisecondsOfSilenceAndNothingInBetween)
{
    // Each delay counts from the line before, so the lines come at 5, 10, 15, 515 and 615 ms.
    ScriptedRun run([](const std::string& line, ScriptedEngine& engine) {
        answer_handshake(line, engine);
        if (line.starts_with("go ")) {
            engine.say("info depth 1 multipv 1 score cp 35 pv e2e4 e7e5", 5ms);
            engine.say("info depth 1 multipv 2 score cp 20 pv d2d4", 5ms);
            engine.say("info depth 2 multipv 1 score cp 40 pv d2d4 d7d5", 5ms);
            engine.say("info depth 3 multipv 1 score cp 45 pv d2d4 g8f6", 500ms);
            engine.say("bestmove d2d4", 100ms);
        }
    });
    run.ready();
    Stamped burst = run.next();
    EXPECT_EQ(since_start(burst.at), 65ms); // the last line at 15 ms, then 50 ms of silence
    const auto& output = as<app::Message::EngineOutputReceived>(burst.message)->output;
    // The depth 2 line has replaced the depth 1 line for the same multipv, so the score is 40
    // centipawns and not 35.
    EXPECT_EQ(output.evaluation, "0.40");
    EXPECT_EQ(output.best_move, "d2d4");
    // Three lines are reported even though the engine gave only two; the third stays empty.
    EXPECT_EQ(output.lines, (std::vector<std::string> { "0.40 | d2d4 d7d5", "0.20 | d2d4", "" }));

    // Half a second of silence sends nothing; the next report is the next burst's.
    Stamped later = run.next();
    // The line at 515 ms plus 50 ms of silence.
    EXPECT_EQ(since_start(later.at), 565ms);
    const auto& next = as<app::Message::EngineOutputReceived>(later.message)->output;
    EXPECT_EQ(next.evaluation, "0.45");
    EXPECT_EQ(next.lines[0], "0.45 | d2d4 g8f6");

    // The best move's cycle, then nothing: in 300 ms of real time the fake clock runs through
    // many silent cycles, and a finished search stays silent in all of them.
    run.next_output();
    EXPECT_FALSE(run.poll(300ms));
}

TEST(EngineStream, ReportsAtLeastEveryCycleCapWhenTheEngineNeverPauses)
{
    ScriptedRun run([](const std::string& line, ScriptedEngine& engine) {
        answer_handshake(line, engine);
        if (line.starts_with("go "))
            for (int depth = 1; depth <= 100; ++depth)
                engine.say("info depth " + std::to_string(depth) + " score cp "
                        + std::to_string(depth) + " pv e2e4",
                    10ms);
    });
    run.ready();
    // The cap is 200 ms and starts anew with each report, hence the even steps.
    for (milliseconds expected : { 200ms, 400ms, 600ms }) {
        Stamped message = run.next();
        EXPECT_EQ(since_start(message.at), expected);
        // Has to be an assertion: the next line follows the pointer from as(), which is null for
        // any other kind.
        ASSERT_TRUE(is_output(message.message));
        EXPECT_TRUE(as<app::Message::EngineOutputReceived>(message.message)->output.evaluation);
    }
}

// One way for the start to fail, with the time on the fake clock at which the stream has to give
// up.
struct FailedStart {
    const char* name;
    bool answers_uci;
    bool output_ends; // the engine exits instead of staying silent
    // When false the engine ignores "quit", and the wait before it is killed adds to the reported
    // time.
    bool quits;
    milliseconds reported_after; // on the fake clock
    milliseconds uciok_after = 0ms;
    bool chatters = false; // prints a line every half second, none of them the awaited word
};

class HandshakeFailure : public testing::TestWithParam<FailedStart> { };

TEST_P(HandshakeFailure, StopsTheEngineReportsOnceAndEnds)
{
    const FailedStart& c = GetParam();
    ScriptedRun run(
        [&c](const std::string& line, ScriptedEngine& engine) {
            // A hundred lines at 500 ms make 50 s of chatter, far beyond the 7 s bound, so the
            // engine is never silent while the stream waits.
            if (line == "uci" && c.chatters)
                for (int i = 0; i < 100; ++i)
                    engine.say("info string still starting", 500ms);
            // "isready" gets no answer in any case, so a start with a "uciok" fails at the second
            // step.
            if (line == "uci" && c.answers_uci)
                engine.say("uciok", c.uciok_after);
            // Comes after the "uciok" above, so an engine that both answers and exits is lost
            // while "readyok" is awaited.
            if (line == "uci" && c.output_ends)
                engine.end_output();
        },
        c.quits ? ScriptedRun::Quits::OnQuit : ScriptedRun::Quits::Never);
    Stamped only = run.next();
    auto stopped = kind<app::Message::StopEngine>(only.message);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->exiting);
    EXPECT_EQ(since_start(only.at), c.reported_after);
    EXPECT_TRUE(run.finishes()); // no loop after an engine that went away
    std::vector<std::string> tail { "stop", "quit" };
    auto written = run.engine.written();
    // Only the end is compared, because the lines before it depend on how far the handshake got.
    // Even an engine whose output has ended is sent both commands here.
    EXPECT_EQ(std::vector<std::string>(written.end() - 2, written.end()), tail);
    // A failed start kills only an engine that doesn't leave on "quit", unlike an exit while
    // running, where a kill is expected either way.
    EXPECT_EQ(run.engine.killed(), !c.quits);
}

// Without a quit the report comes at 8000 ms: 7000 ms for the handshake and 1000 ms of waiting
// before the kill. In the last case "uciok" comes at 5000 ms, which leaves 2000 ms for "readyok";
// a fresh 7000 ms for each read would give 12000 ms.
INSTANTIATE_TEST_SUITE_P(EngineStream, HandshakeFailure,
    testing::Values(FailedStart { "NoUciok", false, false, true, 7000ms },
        FailedStart { "NoReadyok", true, false, true, 7000ms },
        FailedStart { "NoReadyokAndNoQuit", true, false, false, 8000ms },
        FailedStart { "ExitsBeforeUciok", false, true, true, 0ms },
        FailedStart { "ExitsBeforeReadyok", true, true, true, 0ms },
        // The bound is the whole handshake's, not each read's.
        FailedStart { "ChattersWithoutUciok", false, false, true, 7000ms, 0ms, true },
        FailedStart { "SlowUciokThenNoReadyok", true, false, true, 7000ms, 5000ms }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineStream, EndsWithOneStopMessageWhenTheEngineExitsWhileRunning)
{
    ScriptedRun run([](const std::string& line, ScriptedEngine& engine) {
        answer_handshake(line, engine);
        if (line.starts_with("go ")) {
            // No silence follows this line before the output ends, so the stream must still report
            // what it has gathered before it stops.
            engine.say("info depth 1 score cp 10 pv e2e4");
            engine.end_output();
        }
    });
    run.ready();
    EXPECT_EQ(run.next_output().best_move, "e2e4");
    // Read directly after the output, so an extra report in between would fail the test.
    auto stopped = kind<app::Message::StopEngine>(run.next().message);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->exiting);
    EXPECT_TRUE(run.finishes());
    EXPECT_TRUE(run.engine.killed()); // and so reaped
}

TEST(EngineStream, DropsTheOldSearchsLinesBeforeAnalysingANewPosition)
{
    ScriptedRun run([](const std::string& line, ScriptedEngine& engine) {
        answer_handshake(line, engine);
        // The start writes seven lines, "go" being the last, so a size of seven marks the first
        // search. The second "go" is the tenth line and takes the last branch.
        if (line == "go depth 40" && engine.written().size() == 7)
            engine.say("info depth 1 multipv 1 score cp 50 pv e2e4");
        else if (line == "stop") {
            // A late line of the old search. Taken for the new position, where Black is to move,
            // its score of 77 would show as -0.77.
            engine.say("info depth 9 multipv 1 score cp 77 pv e2e4", 3ms);
            engine.say("bestmove e2e4", 1ms);
        } else if (line == "go depth 40")
            engine.say("info depth 1 multipv 1 score cp 20 pv e7e5", 100ms);
    });
    board::EngineSender sender = run.ready();
    std::vector<std::string> seen { run.next_output().lines[0] };
    // From here the stream has to stop the first search before it may use the engine for this
    // position.
    ASSERT_TRUE(sender.send(black_fen));

    // The old position's lines, then empty lines for the new one, then the new one's line;
    // nothing of the old search shows with the new side's sign.
    while (seen.back() != "-0.20 | e7e5") {
        board::EngineOutput output = run.next_output();
        EXPECT_NE(output.evaluation, "-0.77");
        // Reports may repeat the same first line, so only changes are kept and the result doesn't
        // depend on how many cycles ran.
        if (seen.back() != output.lines[0])
            seen.push_back(output.lines[0]);
    }
    // The engine scores for the side to move, so 20 for Black becomes -0.20, seen from White. The
    // 0.77 appears with neither sign.
    EXPECT_EQ(seen, (std::vector<std::string> { "0.50 | e2e4", "", "-0.20 | e7e5" }));
    EXPECT_EQ(tail_from(run.engine.written(), "stop"),
        (std::vector<std::string> { "stop", "position fen " + black_fen, "go depth 40" }));
}

TEST(EngineStream, WaitsBoundedlyForTheOldSearchToEnd)
{
    ScriptedRun run(answer_handshake); // never answers "stop" with a best move
    board::EngineSender sender = run.ready();
    ASSERT_TRUE(sender.send(black_fen));
    // Seven lines of the start and three for the new position make ten. Waiting on next() paces
    // the loop, and it throws if the stream falls quiet.
    while (run.engine.written().size() < 10)
        run.next();
    auto written = run.engine.written();
    auto at = run.engine.written_at();
    ASSERT_EQ(written[7], "stop");
    ASSERT_EQ(written[8], "position fen " + black_fen);
    // With no best move the stream goes on after one second on the fake clock.
    EXPECT_EQ(at[8] - at[7], 1000ms);
}

TEST(EngineStream, AnalysesOnlyTheNewestOfTheQueuedPositions)
{
    // The hold at the first "go" keeps the stream from moving on until all three positions are
    // queued; without it the first could be taken alone. Later searches aren't held.
    ScriptedRun run([](const std::string& line, ScriptedEngine& engine) {
        answer_handshake(line, engine);
        if (line.starts_with("go ") && engine.written().size() == 7)
            engine.hold();
        if (line == "stop")
            engine.say("bestmove e2e4");
    });
    board::EngineSender sender = run.ready();
    for (std::string fen : { std::string("8/8/8/8/8/8/8/K6k w - - 0 1"),
             std::string("8/8/8/8/8/8/8/K5k1 w - - 0 1"), black_fen })
        ASSERT_TRUE(sender.try_send(fen));
    // Only now may the stream see the queue, with three positions in it.
    run.engine.release();
    while (run.engine.written().size() < 10)
        run.next();
    // A single "stop" and a single "position": the two older positions never reach the engine.
    EXPECT_EQ(tail_from(run.engine.written(), "stop"),
        (std::vector<std::string> { "stop", "position fen " + black_fen, "go depth 40" }));
}

TEST(EngineStream, AnEndCommandEndsEverythingQueued)
{
    // As long as the engine is held, the three commands below pile up in the order they are sent.
    ScriptedRun run([](const std::string& line, ScriptedEngine& engine) {
        answer_handshake(line, engine);
        if (line.starts_with("go "))
            engine.hold();
    });
    board::EngineSender sender = run.ready();
    ASSERT_TRUE(sender.try_send(black_fen));
    // One position is queued before the end command and one after it, so the test covers both
    // sides.
    ASSERT_TRUE(sender.try_send("STOP"));
    ASSERT_TRUE(sender.try_send(start_fen));
    run.engine.release();
    app::Message message = run.next().message;
    // Reports of the first search may come before the stop message and don't matter here.
    while (is_output(message))
        message = run.next().message;
    ASSERT_TRUE(kind<app::Message::StopEngine>(message));
    // No "position" between the two, so neither queued position was analysed.
    EXPECT_EQ(
        tail_from(run.engine.written(), "stop"), (std::vector<std::string> { "stop", "quit" }));
}

struct EndCase {
    const char* command;
    // What StopEngine has to carry back: it tells "EXIT" from "STOP", which are otherwise handled
    // alike.
    bool exiting;
    bool quits;
};

class EndCommand : public testing::TestWithParam<EndCase> { };

TEST_P(EndCommand, StopsTheEngineAndRefusesLaterCommands)
{
    const EndCase& c = GetParam();
    ScriptedRun run(
        answer_handshake, c.quits ? ScriptedRun::Quits::OnQuit : ScriptedRun::Quits::Never);
    board::EngineSender sender = run.ready();
    ASSERT_TRUE(sender.send(c.command));
    app::Message message = run.next().message;
    while (is_output(message))
        message = run.next().message;
    auto stopped = kind<app::Message::StopEngine>(message);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->exiting, c.exiting);
    // The same two lines for either command, also when the engine then ignores "quit".
    EXPECT_EQ(
        tail_from(run.engine.written(), "stop"), (std::vector<std::string> { "stop", "quit" }));
    EXPECT_EQ(run.engine.killed(), !c.quits);
    // The stopped stream takes no more commands: sends fail instead of piling up.
    bool refused = false;
    // The stop message can arrive a moment before the stream's end closes the command channel, so
    // sending is retried for about a second until it is refused.
    for (int i = 0; i < 200 && !refused; ++i) {
        refused = !sender.try_send(start_fen);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(refused);
}

INSTANTIATE_TEST_SUITE_P(EngineStream, EndCommand,
    testing::Values(EndCase { "STOP", false, true }, EndCase { "EXIT", true, true },
        EndCase { "EXIT", true, false }));

TEST(EngineStream, TakesALowerCaseStopForAPosition)
{
    ScriptedRun run(answer_handshake);
    board::EngineSender sender = run.ready();
    // End commands are matched by exact case; any other text is taken as a position.
    ASSERT_TRUE(sender.send("stop"));
    while (run.engine.written().size() < 10)
        run.next();
    // Index 8 follows the seven lines of the start and the "stop" that ends the first search.
    EXPECT_EQ(run.engine.written()[8], "position fen stop");
}

TEST(EngineStream, IsIdentifiedByItsPathLimitAndStartPosition)
{
    // Unpacks the one stream recipe of a subscription; std::get throws if the recipe is of another
    // type.
    auto recipe = [](std::string path, std::string limit, std::string fen) {
        auto subscription = board::engine_subscription(path, limit, fen);
        EXPECT_EQ(subscription.recipes().size(), 1u);
        return std::get<runtime::Subscription<app::Message>::StreamRecipe>(
            subscription.recipes().at(0));
    };
    auto running = recipe("/usr/games/stockfish", "depth 40", start_fen);
    EXPECT_EQ(running.capacity, 100u);
    // Equal arguments must give an equal identity, and the three lines below change one argument
    // at a time, so each is shown to count.
    EXPECT_EQ(recipe("/usr/games/stockfish", "depth 40", start_fen).identity, running.identity);
    EXPECT_NE(recipe("/usr/bin/other", "depth 40", start_fen).identity, running.identity);
    EXPECT_NE(recipe("/usr/games/stockfish", "depth 20", start_fen).identity, running.identity);
    EXPECT_NE(recipe("/usr/games/stockfish", "depth 40", black_fen).identity, running.identity);
}

// ---------------------------------------------------------------------------------------------
// Real processes: the scripted engine program and Debian's stockfish.

std::vector<pid_t> child_processes()
{
    // A child that has ended but was not waited for still has its entry in /proc, so an empty
    // result means that engines were reaped as well as stopped.
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Many entries of /proc are not processes, and a process can end between the listing and
        // this read; both fail to give a line and are passed over.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...; comm may hold blanks, so read after the last ')'.
        auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // Skips the bracket and the blank after it: "42 (a b) S 7 ..." leaves "S 7 ...", so the
        // state is S and the parent is 7.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid())
            children.push_back(std::stoi(entry.path().filename().string()));
    }
    return children;
}

// The counterpart of ScriptedRun for real programs: it runs in real time, so tests use generous
// limits and check order and content more than exact times.
class ProcessRun {
public:
    ProcessRun(std::string path, std::string limit = "depth 40", std::string fen = start_fen)
    {
        auto [sender, receiver] = runtime::channel<app::Message>(100, m_stop.get_token());
        m_messages = std::move(receiver);
        // The lambda is mutable so that the sender it holds can be moved on into run_engine, which
        // leaves the run with only the receiving end.
        m_thread = std::thread([this, path, limit, fen, out = std::move(sender)]() mutable {
            board::run_engine(path, limit, fen, std::move(out), m_stop.get_token());
            m_finished = true;
        });
    }
    ~ProcessRun() { drop(); }

    // Drops the stream as the toolkit does.
    void drop()
    {
        // Can be called twice: a test may drop the stream itself and the destructor does so again,
        // when the thread is no longer joinable.
        m_stop.request_stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    app::Message next(milliseconds timeout = 5s)
    {
        std::optional<app::Message> message = m_messages.receive_for(timeout);
        if (!message)
            throw std::runtime_error("no message from the stream");
        return std::move(*message);
    }
    // The next message that is not an engine output.
    app::Message next_event(milliseconds timeout = 5s)
    {
        // An engine that reports without pause would keep this loop going for ever. Past the
        // deadline the output itself is returned, and the caller's check of the kind then fails.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            app::Message message = next(timeout);
            if (!is_output(message) || std::chrono::steady_clock::now() > deadline)
                return message;
        }
    }
    // The first output that satisfies `wanted`.
    board::EngineOutput output_where(std::function<bool(const board::EngineOutput&)> wanted)
    {
        // Limits the whole search, while next() limits each wait. Messages of other kinds are
        // passed over.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            app::Message message = next();
            if (auto* output = as<app::Message::EngineOutputReceived>(message))
                if (wanted(output->output))
                    return output->output;
        }
        throw std::runtime_error("no such output");
    }
    // Doesn't wait, so it is conclusive only after drop() has joined the thread.
    bool finished() const { return m_finished; }

private:
    std::stop_source m_stop;
    runtime::Receiver<app::Message> m_messages;
    std::atomic<bool> m_finished = false;
    std::thread m_thread;
};

// A link to the scripted engine program that makes it behave as `mode`.
std::string fake_engine(const std::string& mode)
{
    // One folder per test process, as tests run in parallel and each engine keeps a log; it
    // goes when the process ends.
    struct Folder {
        std::filesystem::path path;
        ~Folder()
        {
            // The error is swallowed because this runs in a destructor at the end of the process,
            // where an exception would terminate it.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    // Static, so the folder is shared by all calls in the process and removed once at its end.
    static const Folder folder { std::filesystem::path(TNK_BINARY_DIR) / "tests/board/fake_engines"
        / std::to_string(getpid()) };
    std::filesystem::create_directories(folder.path);
    auto link = folder.path / ("engine-" + mode);
    // Creating a link fails if the name is taken, and a mode may be asked for more than once.
    std::filesystem::remove(link);
    // The program reads its mode from the name it was started by, after the last '-', so a mode
    // must not contain one itself.
    std::filesystem::create_symlink(FAKE_UCI_ENGINE, link);
    return link.string();
}

std::vector<std::string> engine_log(const std::string& path)
{
    // The program writes its log next to the link, not next to its own file. A missing log gives
    // an empty list.
    std::ifstream log(path + ".log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

TEST(EngineProcess, AnalysesANewPositionAndExits)
{
    std::string path = fake_engine("normal");
    {
        // The block ends the run before the log is read.
        ProcessRun run(path);
        board::EngineSender sender = *[&] {
            std::optional<app::Message::EngineReady> ready
                = kind<app::Message::EngineReady>(run.next());
            return ready ? std::optional(ready->sender) : std::nullopt;
        }();
        // The third line is the last of the three to arrive, so once it is filled the other two
        // are there too.
        board::EngineOutput first
            = run.output_where([](const auto& o) { return !o.lines[2].empty(); });
        EXPECT_EQ(first.lines,
            (std::vector<std::string> { "0.35 | e2e4 e7e5", "0.20 | d2d4 d7d5", "M2 | g1f3" }));
        ASSERT_TRUE(sender.send(black_fen));
        // The program gives the same 35 for every position; with Black to move it turns into
        // -0.35, which shows that the new position is in use.
        run.output_where([](const auto& o) { return o.lines[0] == "-0.35 | e2e4 e7e5"; });

        auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(sender.send("EXIT"));
        std::optional<app::Message::StopEngine> stopped
            = kind<app::Message::StopEngine>(run.next_event());
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(stopped->exiting);
        // The one-second bound and the kill are checked on the fake clock; this shows that a
        // real engine ends, with room for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
        EXPECT_TRUE(child_processes().empty());
    }
    std::vector<std::string> log = engine_log(path);
    ASSERT_FALSE(log.empty());
    // The pid differs from run to run; what remains can be compared exactly.
    log.erase(log.begin()); // its pid
    EXPECT_EQ(log,
        (std::vector<std::string> { "uci", "ucinewgame", "isready",
            "setoption name UCI_AnalyseMode value true", "setoption name MultiPV value 3",
            "position fen " + start_fen, "go depth 40", "stop", "position fen " + black_fen,
            "go depth 40", "stop", "quit" }));
}

TEST(EngineProcess, ReportsAFailedStartOnce)
{
    // A path that doesn't exist, a source file that is no program, and an engine that exits on
    // "uci".
    for (std::string path : { std::string("/nonexistent/engine"),
             std::string(TNK_TEST_DIR) + "/engine_stream_test.cpp", fake_engine("early_exit") }) {
        SCOPED_TRACE(path);
        ProcessRun run(path);
        // Three seconds is well below the 7 s handshake bound, so the failure has to be noticed
        // and not merely timed out.
        std::optional<app::Message::StopEngine> stopped
            = kind<app::Message::StopEngine>(run.next(3s));
        ASSERT_TRUE(stopped);
        EXPECT_FALSE(stopped->exiting);
        run.drop();
        EXPECT_TRUE(run.finished());
        EXPECT_TRUE(child_processes().empty());
    }
}

TEST(EngineProcess, EndsWhenTheEngineExitsWhileRunning)
{
    // This mode answers the handshake and exits on the first "go", so EngineReady still comes
    // first.
    ProcessRun run(fake_engine("late_exit"));
    ASSERT_TRUE(kind<app::Message::EngineReady>(run.next()));
    std::optional<app::Message::StopEngine> stopped
        = kind<app::Message::StopEngine>(run.next_event());
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->exiting);
    EXPECT_TRUE(child_processes().empty());
}

TEST(EngineProcess, SurvivesGarbageOutput)
{
    ProcessRun run(fake_engine("garbage"));
    ASSERT_TRUE(kind<app::Message::EngineReady>(run.next()));
    // Malformed lines and one of 20000 characters come before every answer, yet the handshake and
    // the first line must be read correctly.
    board::EngineOutput output
        = run.output_where([](const auto& o) { return o.lines[0] == "0.35 | e2e4 e7e5"; });
    EXPECT_EQ(output.lines.size(), 3u);
}

TEST(EngineProcess, KeepsReportingASlowEngineAndStopsIt)
{
    ProcessRun run(fake_engine("slow"));
    std::optional<app::Message::EngineReady> ready = kind<app::Message::EngineReady>(run.next());
    ASSERT_TRUE(ready);
    board::EngineSender sender = ready->sender;
    // It prints every 20 ms and never pauses, yet reports keep coming with its progress.
    double last = -1;
    for (int i = 0; i < 3; ++i) {
        board::EngineOutput output
            = run.output_where([](const auto& o) { return o.evaluation.has_value(); });
        double value = std::stod(*output.evaluation);
        // Strictly greater, so a repeated old report fails as surely as a missing one.
        EXPECT_GT(value, last);
        last = value;
    }
    ASSERT_TRUE(sender.send("STOP"));
    std::optional<app::Message::StopEngine> stopped
        = kind<app::Message::StopEngine>(run.next_event());
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->exiting);
    EXPECT_TRUE(child_processes().empty());
}

TEST(EngineProcess, KillsAnEngineThatIgnoresQuitOrIsDropped)
{
    {
        // In a block of its own, so this engine is gone before the children are counted for the
        // next one.
        ProcessRun run(fake_engine("no_quit"));
        std::optional<app::Message::EngineReady> ready
            = kind<app::Message::EngineReady>(run.next());
        ASSERT_TRUE(ready);
        board::EngineSender sender = ready->sender;
        ASSERT_TRUE(sender.send("EXIT"));
        std::optional<app::Message::StopEngine> stopped
            = kind<app::Message::StopEngine>(run.next_event(10s));
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(stopped->exiting);
        EXPECT_TRUE(child_processes().empty());
    }
    ProcessRun run(fake_engine("silent"));
    ASSERT_TRUE(kind<app::Message::EngineReady>(run.next()));
    // Also shows that the stream is still running: a stop message would be returned here and not
    // throw.
    EXPECT_THROW(run.next(300ms), std::runtime_error); // a silent engine sends no outputs
    // The engine must be alive at this point, or the empty list after the drop would prove
    // nothing.
    EXPECT_EQ(child_processes().size(), 1u);
    // No command was sent, so the drop alone has to end the process.
    run.drop();
    EXPECT_TRUE(child_processes().empty());
}

const char* const stockfish = "/usr/games/stockfish";

TEST(EngineProcess, AnalysesWithStockfish)
{
    if (!std::filesystem::exists(stockfish))
        GTEST_SKIP() << "stockfish is not installed";
    // A shallow depth keeps the search short; the test needs three lines and a sign, not strong
    // play.
    ProcessRun run(stockfish, "depth 12");
    std::optional<app::Message::EngineReady> ready = kind<app::Message::EngineReady>(run.next(10s));
    ASSERT_TRUE(ready);
    board::EngineSender sender = ready->sender;
    board::EngineOutput start = run.output_where([](const auto& o) {
        return !o.lines[0].empty() && !o.lines[1].empty() && !o.lines[2].empty();
    });
    EXPECT_EQ(start.lines.size(), 3u);

    // White has lost its queen: the evaluation is Black's, and the best move is Black's.
    ASSERT_TRUE(sender.send(black_fen));
    chess::Position position = *chess::parse_fen(black_fen);
    // Reports of the first position may still be on their way. Asking for a best move that can be
    // read as a move in the new position passes over those that name a White move.
    board::EngineOutput after = run.output_where([&](const auto& o) {
        return o.evaluation && o.best_move && chess::parse_uci(position, *o.best_move).has_value();
    });
    // Scores are shown from White's side, so being a queen down has to give a minus.
    EXPECT_EQ(after.evaluation->front(), '-') << *after.evaluation;

    ASSERT_TRUE(sender.send("STOP"));
    std::optional<app::Message::StopEngine> stopped
        = kind<app::Message::StopEngine>(run.next_event(10s));
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->exiting);
    EXPECT_TRUE(child_processes().empty());
}

TEST(EngineProcess, ExitsStockfishMidSearchPromptly)
{
    if (!std::filesystem::exists(stockfish))
        GTEST_SKIP() << "stockfish is not installed";
    // An infinite search doesn't end by itself, so the exit has to interrupt it.
    ProcessRun run(stockfish, "infinite");
    auto ready = kind<app::Message::EngineReady>(run.next(10s));
    ASSERT_TRUE(ready);
    board::EngineSender sender = ready->sender;
    // A best move shows that the search is under way before the exit is asked for.
    run.output_where([](const auto& o) { return o.best_move.has_value(); });
    auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(sender.send("EXIT"));
    auto stopped = kind<app::Message::StopEngine>(run.next_event(10s));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->exiting);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s); // room for a loaded machine
    EXPECT_TRUE(child_processes().empty());
}

}
