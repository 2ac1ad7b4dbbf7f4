/*
 * Starts a child with posix_spawn, holds one end of each of its two pipes, and turns its output
 * into lines. Output passes from a non-blocking pipe through poll() into m_buffer, from which
 * read_line() cuts lines, so bytes read past one line wait for the next call. The exit status can
 * be collected from the kernel just once, so it is kept in m_exit_code, which wait_for(), kill()
 * and running() consult through try_reap(). Destruction and move assignment kill and reap a child
 * still running before its descriptors are closed.
 */
#include "runtime/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace runtime {

namespace {
    using Clock = std::chrono::steady_clock;

    void close_descriptor(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Folds a wait status into one number as shells do: exit(3) gives 3, death by SIGKILL (9)
    // gives 128 + 9 = 137. A status that is neither gives -1.
    int exit_code_of(int status)
    {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return -1;
    }

    // Rounds up, so 0.4 ms left becomes 1 and not 0, which would make poll() spin and wait_for()
    // give up early. A deadline already past gives 0, since a negative time-out would make poll()
    // wait without limit.
    int remaining_ms(Clock::time_point deadline)
    {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        return left.count() < 0 ? 0 : static_cast<int>(left.count());
    }

    // A pair of pipes and the spawn's settings, released on every path out of start().
    struct SpawnSetup {
        int input[2] = { -1, -1 };
        int output[2] = { -1, -1 };
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        // Set only after the matching init succeeded, because destroying an object that was never
        // initialised is undefined.
        bool actions_ready = false, attributes_ready = false;

        ~SpawnSetup()
        {
            for (int* fd : { &input[0], &input[1], &output[0], &output[1] })
                close_descriptor(*fd);
            if (actions_ready)
                posix_spawn_file_actions_destroy(&actions);
            if (attributes_ready)
                posix_spawnattr_destroy(&attributes);
        }
    };

    // Writes all of `bytes` and answers 0 or the errno of the failure. A child that has gone
    // gives EPIPE rather than a SIGPIPE that would end this process: the signal is held back for
    // this thread during the write, and the one the write raised is taken off again.
    int write_all(int fd, std::string_view bytes)
    {
        sigset_t pipe_signal, previous, pending;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
        // Looked up after blocking and before writing: a SIGPIPE already pending here belongs to
        // someone else and must survive this call.
        sigpending(&pending);
        bool was_pending = sigismember(&pending, SIGPIPE);
        int error = 0;
        while (!bytes.empty()) {
            ssize_t count = ::write(fd, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                error = errno;
                if (error == EPIPE && !was_pending) {
                    // The zero time-out makes sigtimedwait() take the signal if it is there and
                    // return at once if not.
                    timespec no_wait {};
                    sigtimedwait(&pipe_signal, nullptr, &no_wait);
                }
                break;
            }
            // A pipe may accept only part of the bytes; the loop goes on with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
        // Comes after the signal was taken off, since unblocking with it still pending would
        // deliver it.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return error;
    }
}

Result<ChildProcess> ChildProcess::start(const ProcessOptions& options)
{
    if (options.program.empty())
        return fail("no program given");
    // A relative path names a file from here, not from the child's working directory; a bare
    // name is looked up on PATH.
    std::string program = options.program.string();
    // With the current directory /srv, "bin/tool" becomes /srv/bin/tool whatever working directory
    // the child gets, while "tool" keeps its bare name for posix_spawnp().
    bool search_path = program.find('/') == std::string::npos;
    if (!search_path && options.program.is_relative())
        program = std::filesystem::absolute(options.program).string();
    const std::string& where = program;
    SpawnSetup setup;
    if (::pipe2(setup.input, O_CLOEXEC) != 0 || ::pipe2(setup.output, O_CLOEXEC) != 0)
        return fail(std::strerror(errno), where);

    // The child gets the pipes' far ends as its standard input and output; dup2 clears
    // close-on-exec on the copies only, so nothing else reaches it.
    int error = posix_spawn_file_actions_init(&setup.actions);
    if (error != 0)
        return fail(std::strerror(error), where);
    setup.actions_ready = true;
    posix_spawn_file_actions_adddup2(&setup.actions, setup.input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, setup.output[1], STDOUT_FILENO);
    std::string directory;
    if (options.working_directory) {
        directory = options.working_directory->string();
        posix_spawn_file_actions_addchdir_np(&setup.actions, directory.c_str());
    }

    // Our threads may block signals or ignore SIGPIPE; the child starts with the defaults.
    error = posix_spawnattr_init(&setup.attributes);
    if (error != 0)
        return fail(std::strerror(error), where);
    setup.attributes_ready = true;
    sigset_t no_signals, defaults;
    sigemptyset(&no_signals);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Holds bare pointers into `program` and `arguments`, so neither may change or go away before
    // the spawn. The arguments are copied because argv needs mutable characters and the options
    // are const.
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> arguments = options.arguments;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    error = search_path ? posix_spawnp(
                &pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                            argv.data(), environ);
    if (error != 0)
        return fail(std::strerror(error), where);

    ChildProcess child;
    child.m_pid = pid;
    // Ownership moves to the child object, and the -1 left behind keeps the setup's destructor
    // from closing these ends. It still closes the child's ends, which matters: while this process
    // held the write end of the output, read_line() would never see it end.
    child.m_input = std::exchange(setup.input[1], -1);
    child.m_output = std::exchange(setup.output[0], -1);
    ::fcntl(child.m_output, F_SETFL, ::fcntl(child.m_output, F_GETFL) | O_NONBLOCK);
    // A pidfd (always close-on-exec) lets wait_for() sleep in poll(); without one it polls.
    child.m_exit_watch = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return child;
}

// The source is left with no pid and no descriptors, so its destructor neither kills the child nor
// closes pipes that now belong here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_input(std::exchange(other.m_input, -1))
    , m_output(std::exchange(other.m_output, -1))
    , m_exit_watch(std::exchange(other.m_exit_watch, -1))
    , m_exit_code(std::exchange(other.m_exit_code, std::nullopt))
    , m_buffer(std::move(other.m_buffer))
    , m_output_ended(other.m_output_ended)
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    // Without this check a self-assignment would kill its own child.
    if (this != &other) {
        reap_blocking();
        close_all();
        m_pid = std::exchange(other.m_pid, -1);
        m_input = std::exchange(other.m_input, -1);
        m_output = std::exchange(other.m_output, -1);
        m_exit_watch = std::exchange(other.m_exit_watch, -1);
        m_exit_code = std::exchange(other.m_exit_code, std::nullopt);
        m_buffer = std::move(other.m_buffer);
        m_output_ended = other.m_output_ended;
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    reap_blocking();
    close_all();
}

void ChildProcess::close_all()
{
    close_descriptor(m_input);
    close_descriptor(m_output);
    close_descriptor(m_exit_watch);
}

Result<void> ChildProcess::write_line(std::string_view line)
{
    if (m_input < 0)
        return fail("the program's input is closed");
    // Line and newline go into one buffer so that they are handed to write() together.
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    if (int error = write_all(m_input, bytes); error != 0)
        return fail(std::strerror(error));
    return {};
}

void ChildProcess::close_input()
{
    close_descriptor(m_input);
}

ChildProcess::ReadResult ChildProcess::read_line(std::chrono::milliseconds timeout)
{
    return read_line(timeout, std::stop_token());
}

// Each round tries the buffer first, then the end of output, then the stop, and only then waits. A
// line already buffered is therefore returned even when the time-out is zero or a stop was
// requested.
ChildProcess::ReadResult ChildProcess::read_line(
    std::chrono::milliseconds timeout, std::stop_token stop)
{
    auto deadline = Clock::now() + timeout;
    // The eventfd turns a stop request into something poll() can wait for.
    int stop_signal = -1;
    // A token that can never be stopped needs no eventfd, and poll() then watches the output
    // alone.
    if (stop.stop_possible())
        stop_signal = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::optional<std::stop_callback<std::function<void()>>> on_stop;
    if (stop_signal >= 0)
        on_stop.emplace(stop, std::function<void()>([stop_signal] {
            std::uint64_t one = 1;
            [[maybe_unused]] auto ignored = ::write(stop_signal, &one, sizeof one);
        }));

    // The callback goes before the descriptor: its destructor waits for a call running on another
    // thread, which could otherwise write to a closed or reused descriptor.
    auto finish = [&](ReadStatus status, std::string line = {}) {
        on_stop.reset();
        close_descriptor(stop_signal);
        return ReadResult { status, std::move(line) };
    };

    for (;;) {
        auto end = m_buffer.find('\n');
        if (end != std::string::npos && end <= max_line_bytes) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return finish(ReadStatus::Line, std::move(line));
        }
        // A line of 2,500,000 bytes comes as two pieces of 1,048,576 and a last one of 402,848.
        // This also bounds how far the buffer grows when no newline arrives.
        if (m_buffer.size() >= max_line_bytes) {
            std::string piece = m_buffer.substr(0, max_line_bytes);
            m_buffer.erase(0, max_line_bytes);
            return finish(ReadStatus::Line, std::move(piece));
        }
        if (m_output_ended || m_output < 0) {
            if (!m_buffer.empty())
                return finish(ReadStatus::Line, std::exchange(m_buffer, {}));
            return finish(ReadStatus::Closed);
        }
        if (stop.stop_requested())
            return finish(ReadStatus::Stopped);

        pollfd watched[2] = { { m_output, POLLIN, 0 }, { stop_signal, POLLIN, 0 } };
        int ready = ::poll(watched, stop_signal >= 0 ? 2 : 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // Treated as the end of the output, so the next round hands out what is buffered before it
        // reports Closed.
        if (ready < 0) {
            m_output_ended = true;
            continue;
        }
        if (stop_signal >= 0 && (watched[1].revents & POLLIN))
            return finish(ReadStatus::Stopped);
        if (ready == 0) {
            if (Clock::now() >= deadline)
                return finish(ReadStatus::TimedOut);
            continue;
        }
        // Reached on a hang-up without data as well: read() then returns 0 and marks the end.
        // EAGAIN and EINTR just lead to another round.
        char chunk[8192];
        ssize_t count = ::read(m_output, chunk, sizeof chunk);
        if (count > 0)
            m_buffer.append(chunk, static_cast<std::size_t>(count));
        else if (count == 0 || (errno != EAGAIN && errno != EINTR))
            m_output_ended = true;
    }
}

bool ChildProcess::try_reap()
{
    // Once a child is reaped its pid may be given to another process, so waitpid() is not asked
    // again after the code is known.
    if (m_pid < 0 || m_exit_code)
        return true;
    int status = 0;
    pid_t result = ::waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid) {
        m_exit_code = exit_code_of(status);
        return true;
    }
    if (result < 0 && errno == ECHILD) {
        m_exit_code = -1; // someone else reaped it; there is nothing left to wait for
        return true;
    }
    return false;
}

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds timeout)
{
    if (m_pid < 0)
        return std::nullopt;
    auto deadline = Clock::now() + timeout;
    // Tries before looking at the time, so a zero time-out still collects a child that has exited.
    while (!try_reap()) {
        int left = remaining_ms(deadline);
        if (left == 0)
            return std::nullopt;
        // The pidfd only wakes the loop; the status itself comes from the next try_reap(). Without
        // a pidfd the loop looks again at least every 5 ms or so.
        if (m_exit_watch >= 0) {
            pollfd watched { m_exit_watch, POLLIN, 0 };
            ::poll(&watched, 1, left);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5)));
        }
    }
    return m_exit_code;
}

void ChildProcess::kill()
{
    // Until it is reaped the pid still names our child, so the signal cannot hit a stranger.
    if (m_pid >= 0 && !try_reap())
        ::kill(m_pid, SIGKILL);
}

bool ChildProcess::running()
{
    // May reap the child as a side effect; the code stays in m_exit_code for a later wait_for().
    return m_pid >= 0 && !try_reap();
}

void ChildProcess::reap_blocking()
{
    if (m_pid < 0 || m_exit_code)
        return;
    // SIGKILL cannot be caught or ignored, so the blocking wait below does not depend on the
    // child's cooperation.
    kill();
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    m_exit_code = exit_code_of(status);
}

}
