// Child processes with piped standard input and output, read line by line with time-outs.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>
#include "base/result.h"

namespace runtime {

struct ProcessOptions {
    std::filesystem::path program; // a path, or a bare name looked up on PATH
    std::vector<std::string> arguments;
    std::optional<std::filesystem::path> working_directory;
};

// The child's standard error is inherited, so that its complaints reach our own. Every
// descriptor is opened close-on-exec, so no child inherits another's pipes. One thread uses a
// ChildProcess at a time. The destructor kills the child if it still runs and always reaps it.
class ChildProcess {
public:
    static Result<ChildProcess> start(const ProcessOptions&);

    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Writes the line and "\n"; fails once the child has closed its input (or exited).
    Result<void> write_line(std::string_view line);
    // Ends the child's input, as a terminal's end of file would.
    void close_input();

    enum class ReadStatus { Line, TimedOut, Closed, Stopped };
    struct ReadResult {
        ReadStatus status;
        std::string line; // without its "\n" or "\r\n"
    };
    // Waits at most `timeout` for a whole line. A partial line stays buffered across time-outs;
    // one left at the end of the output comes as a last Line before Closed. A line longer than
    // max_line_bytes is returned in pieces of that size.
    ReadResult read_line(std::chrono::milliseconds timeout);
    // The same, but also returns Stopped as soon as `stop` is requested.
    ReadResult read_line(std::chrono::milliseconds timeout, std::stop_token stop);

    // The exit code once the child has exited (128 + the signal's number when a signal ended
    // it), nullopt when it still runs after `timeout`.
    std::optional<int> wait_for(std::chrono::milliseconds timeout);
    // Sends SIGKILL unless the child has already been reaped; wait_for() then reaps it.
    void kill();
    bool running();
    int pid() const { return m_pid; }

    static constexpr std::size_t max_line_bytes = 1 << 20;

private:
    ChildProcess() = default;
    void reap_blocking();
    bool try_reap();
    void close_all();

    pid_t m_pid = -1;
    int m_input = -1; // our end of the child's standard input
    int m_output = -1; // our end of the child's standard output
    int m_exit_watch = -1; // a pidfd, readable once the child has exited; -1 where unsupported
    std::optional<int> m_exit_code;
    std::string m_buffer;
    bool m_output_ended = false;
};

}
