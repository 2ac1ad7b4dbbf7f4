/*
 * Runs small fixture scripts and system programs as child processes and checks line input and
 * output, time-outs, stop requests, exit codes and clean-up. Most tests start a child, exchange
 * lines through its pipes and then wait for its exit code. Clean-up is checked from outside the
 * class, by asking the kernel whether the pid can still be waited for and which descriptors are
 * open. Waits have time limits, so a child that hangs gives a failed check.
 */
#include "runtime/process.h"

#include <future>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <stop_token>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "runtime/subscription.h"

using runtime::ChildProcess;
using runtime::ProcessOptions;
using Status = ChildProcess::ReadStatus;
using namespace std::chrono_literals;

namespace {
std::filesystem::path fixture(const char* name)
{
    return std::filesystem::path(TNK_TEST_DIR) / "fixtures" / name;
}

// Turns a failed start into an exception that carries the error text, so that tests can use the
// child without checking it first.
ChildProcess start(const char* name, std::vector<std::string> arguments = {})
{
    auto child = ChildProcess::start({ fixture(name), std::move(arguments), std::nullopt });
    if (!child)
        throw std::runtime_error(child.error().text());
    return std::move(*child);
}

// Lists the open descriptors by reading a folder that has one entry for each. The result is empty
// if the folder cannot be opened.
std::set<int> open_descriptors(const std::string& folder = "/proc/self/fd")
{
    std::set<int> descriptors;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return descriptors;
    // Reading the folder opens a descriptor of its own, which would make two snapshots differ if
    // its number changed.
    int own = ::dirfd(directory);
    while (dirent* entry = ::readdir(directory)) {
        // The entries "." and ".." must be skipped, since atoi would turn them into descriptor 0.
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
            descriptors.insert(std::atoi(entry->d_name));
    }
    ::closedir(directory);
    return descriptors;
}

// A child that is gone and reaped can no longer be waited for.
bool reaped(int pid)
{
    int status = 0;
    // With WNOHANG the call returns 0 for a child that still runs and the pid for one that has
    // ended but was not reaped. Only an error with ECHILD means that nothing is left to collect.
    return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}
}

TEST(ChildProcess, EchoesLinesAndExitsWithItsCode)
{
    ChildProcess child = start("echo.sh");
    // The last, empty line shows that a blank line travels both ways and is not mistaken for the
    // end.
    for (std::string line : { "uci", "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "" }) {
        ASSERT_TRUE(child.write_line(line));
        auto read = child.read_line(2s);
        ASSERT_EQ(read.status, Status::Line);
        EXPECT_EQ(read.line, "echo: " + line);
    }
    ASSERT_TRUE(child.write_line("quit"));
    EXPECT_EQ(child.read_line(2s).status, Status::Closed);
    EXPECT_EQ(child.wait_for(2s), 0);
    EXPECT_FALSE(child.running());
}

TEST(ChildProcess, SilenceTimesOutWithoutEndingTheProgram)
{
    ChildProcess child = start("silent.sh");
    // Neither time-out may disturb the child: the read reports its own status, and the wait gives
    // no exit code.
    EXPECT_EQ(child.read_line(20ms).status, Status::TimedOut);
    EXPECT_EQ(child.wait_for(20ms), std::nullopt);
    EXPECT_TRUE(child.running());
    child.close_input(); // the fixture ends with its input
    EXPECT_EQ(child.read_line(2s).status, Status::Closed);
    EXPECT_EQ(child.wait_for(2s), 0);
}

TEST(ChildProcess, ReadsWhatWasLeftAfterAnEarlyExit)
{
    ChildProcess child = start("exit_early.sh");
    // Waiting first makes sure that the reads below happen after the exit, from what is still held
    // in the pipe.
    EXPECT_EQ(child.wait_for(2s), 3);
    struct Expected {
        Status status;
        std::string line;
    };
    // Closed is expected twice, because reading again after the end must give the same answer.
    for (const Expected& expected : { Expected { Status::Line, "first" },
             Expected { Status::Line, "second" }, Expected { Status::Line, "unfinished" },
             Expected { Status::Closed, "" }, Expected { Status::Closed, "" } }) {
        auto read = child.read_line(2s);
        EXPECT_EQ(read.status, expected.status);
        EXPECT_EQ(read.line, expected.line);
    }
    // The input pipe now has no reader: the write fails instead of raising SIGPIPE.
    auto written = child.write_line("anyone?");
    EXPECT_FALSE(written);
}

TEST(ChildProcess, KillEndsAProgramThatIgnoresPoliteSignals)
{
    ChildProcess child = start("never_exit.sh");
    // The signal must not be sent before this line arrives, or it could reach a script that does
    // not ignore it yet.
    ASSERT_EQ(child.read_line(2s).line, "ready");
    ::kill(child.pid(), SIGTERM);
    EXPECT_EQ(child.wait_for(30ms), std::nullopt);
    child.kill();
    // Death by a signal is reported the way shells do it, as 128 plus the signal number: 128 + 9 =
    // 137 for SIGKILL.
    EXPECT_EQ(child.wait_for(2s), 128 + SIGKILL);
    EXPECT_TRUE(reaped(child.pid()));
}

TEST(ChildProcess, DestructorKillsAndReapsAndClosesEverything)
{
    // Taken before the child exists, so that a pipe end left open afterwards shows up as a
    // difference.
    auto before = open_descriptors();
    int pid = 0;
    {
        ChildProcess child = start("never_exit.sh");
        // Kept in a local because the child object is gone when the pid is checked.
        pid = child.pid();
        ASSERT_EQ(child.read_line(2s).line, "ready");
        ChildProcess moved = std::move(child); // the moved-from shell must not reap or close
    }
    EXPECT_TRUE(reaped(pid));
    EXPECT_EQ(open_descriptors(), before);
}

TEST(ChildProcess, ChildSeesOnlyItsOwnDescriptors)
{
    // Another child's pipes are open in this process while the second one starts.
    ChildProcess other = start("silent.sh");
    std::set<int> inheritable;
    for (int fd : open_descriptors())
        if (fd > 2 && !(::fcntl(fd, F_GETFD) & FD_CLOEXEC))
            inheritable.insert(fd); // opened by the test harness, not by us
    // The child lists its own descriptors: ls adds one, the folder it reads.
    auto child = ChildProcess::start({ "/bin/ls", { "-1", "/proc/self/fd" }, std::nullopt });
    ASSERT_TRUE(child);
    int unexpected = 0;
    for (auto read = child->read_line(2s); read.status == Status::Line;
         read = child->read_line(2s)) {
        int fd = std::atoi(read.line.c_str());
        // The comparison adds 0 or 1. Descriptors 0 to 2 are the standard streams, and those in
        // the set were inheritable before this child was started.
        unexpected += fd > 2 && !inheritable.contains(fd);
    }
    EXPECT_LE(unexpected, 1);
}

TEST(ChildProcess, PassesArgumentsAndWorkingDirectory)
{
    auto folder = std::filesystem::temp_directory_path();
    // A shell would split the first argument, drop the empty one and expand the star. All three
    // must arrive unchanged.
    auto child = ChildProcess::start({ fixture("where.sh"), { "two words", "", "*" }, folder });
    ASSERT_TRUE(child);
    std::vector<std::string> lines;
    for (auto read = child->read_line(2s); read.status == Status::Line; read = child->read_line(2s))
        lines.push_back(read.line);
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved first.
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            std::filesystem::canonical(folder).string(), "two words", "", "*" }));
}

TEST(ChildProcess, RelativeProgramIsFoundFromHereNotFromTheWorkingDirectory)
{
    auto here = std::filesystem::current_path();
    // The relative path exists only as seen from the test folder, so a lookup from the child's own
    // working directory would fail.
    std::filesystem::current_path(TNK_TEST_DIR);
    auto child
        = ChildProcess::start({ "fixtures/where.sh", {}, std::filesystem::temp_directory_path() });
    // Restored before the assertion, which leaves the test at once on failure and would otherwise
    // keep later tests in the wrong folder.
    std::filesystem::current_path(here);
    ASSERT_TRUE(child) << child.error().text();
    EXPECT_EQ(child->read_line(2s).line,
        std::filesystem::canonical(std::filesystem::temp_directory_path()).string());
}

TEST(ChildProcess, DroppedStreamEndsItsReadAndReapsItsChild)
{
    runtime::Executor executor(1);
    runtime::SubscriptionTracker<int> tracker(executor, [](int) {});
    std::promise<int> started;
    std::promise<Status> body_ended; // set once the child is destroyed
    tracker.sync(
        runtime::Subscription<int>::stream(1, 1, [&](runtime::Sender<int>, std::stop_token stop) {
            Status status;
            {
                // The inner scope destroys the child before the status is published, so the pid
                // can be checked as soon as the future is ready.
                ChildProcess child = start("silent.sh");
                started.set_value(child.pid());
                status = child.read_line(60s, stop).status; // an engine's long wait
            }
            body_ended.set_value(status);
        }));
    int pid = started.get_future().get();
    // An empty subscription drops the stream, and its stop token has to end the read long before
    // the 60 seconds are over.
    tracker.sync(runtime::Subscription<int>::none());
    auto ended = body_ended.get_future();
    ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(ended.get(), Status::Stopped);
    EXPECT_TRUE(reaped(pid));
}

TEST(ChildProcess, MissingProgramIsAnError)
{
    for (const char* program : { "/nonexistent/engine", "tarnwick-no-such-program", "" }) {
        SCOPED_TRACE(program);
        auto child = ChildProcess::start({ program, {}, std::nullopt });
        ASSERT_FALSE(child);
        EXPECT_FALSE(child.error().message.empty());
    }
    // This path exists but is a folder, which cannot be executed.
    auto directory = ChildProcess::start({ TNK_TEST_DIR, {}, std::nullopt });
    EXPECT_FALSE(directory);
}

TEST(ChildProcess, StopRequestEndsALongRead)
{
    ChildProcess child = start("silent.sh");
    std::stop_source stop;
    std::thread stopper([&] { stop.request_stop(); });
    // The stop may come before or during the read, and both must give the same status.
    auto read = child.read_line(60s, stop.get_token());
    stopper.join();
    EXPECT_EQ(read.status, Status::Stopped);
    // A stop already requested takes precedence over a time-out of zero. The next read has no
    // token and merely times out, so the stop belongs to the call and not to the child.
    EXPECT_EQ(child.read_line(0ms, stop.get_token()).status, Status::Stopped);
    EXPECT_EQ(child.read_line(0ms).status, Status::TimedOut);
}

TEST(ChildProcess, LongLineComesInPieces)
{
    ChildProcess child = start("long_line.sh");
    auto first = child.read_line(5s);
    auto second = child.read_line(5s);
    // Sizes and counts keep a failure's report short.
    EXPECT_EQ(first.line.size(), ChildProcess::max_line_bytes);
    EXPECT_EQ(std::count(first.line.begin(), first.line.end(), 'x'), first.line.size());
    // The 16 bytes beyond the limit come as the next piece, so nothing is lost where the line is
    // cut.
    EXPECT_EQ(second.line, std::string(16, 'x'));
    EXPECT_EQ(child.read_line(5s).status, Status::Closed);
}

TEST(ChildProcess, PartialLineSurvivesATimeOut)
{
    ChildProcess child = start("halting.sh");
    EXPECT_EQ(child.read_line(20ms).status, Status::TimedOut);
    ASSERT_TRUE(child.write_line("go on"));
    auto read = child.read_line(2s);
    EXPECT_EQ(read.status, Status::Line);
    // Text that arrived before the time-out must be kept and joined with the rest, so the line
    // comes back whole.
    EXPECT_EQ(read.line, "partial");
}

TEST(ChildProcess, StockfishAnswersUci)
{
    const char* stockfish = "/usr/games/stockfish";
    // The engine is optional on a test machine, so its absence skips the test.
    if (::access(stockfish, X_OK) != 0)
        GTEST_SKIP() << "no " << stockfish;
    auto child = ChildProcess::start({ stockfish, {}, std::nullopt });
    ASSERT_TRUE(child) << child.error().text();
    ASSERT_TRUE(child->write_line("uci"));
    bool answered = false;
    // An engine prints its name and options before uciok, so the loop reads past those lines. Each
    // read has its own five seconds, and a time-out or a closed pipe ends the loop with the flag
    // still false.
    while (!answered) {
        auto read = child->read_line(5s);
        if (read.status != Status::Line)
            break;
        answered = read.line == "uciok";
    }
    EXPECT_TRUE(answered);
    ASSERT_TRUE(child->write_line("quit"));
    EXPECT_EQ(child->wait_for(5s), 0);
}
