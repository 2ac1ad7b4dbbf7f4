/*
 * Runs Xvfb as a child process and learns its display number through a pipe that the child
 * inherits. The constructor calls start_once() under the start lock until m_display is filled, and
 * ends with either a display or a reason in m_failure. A failed start_once() reaps its own child,
 * so stop() finds a positive m_pid only when a server came up. The child's output goes to a log
 * file, whose tail becomes part of the failure text.
 */
#include "app/x_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace app_test {
namespace {
    // One lock for every test process of the machine, whichever build tree it runs from.
    constexpr const char* start_lock = "/tmp/tnk-xvfb-start.lock";
    constexpr int attempts = 3;
    constexpr auto start_timeout = std::chrono::seconds(30);

    // Holds the machine-wide lock while it lives.
    class StartLock {
    public:
        // O_CLOEXEC matters here: a flock lock belongs to the open file, so a server that
        // inherited the descriptor would keep the lock for its whole life. If the lock file cannot
        // be opened, the start goes on without it.
        StartLock()
            : m_fd(::open(start_lock, O_RDWR | O_CREAT | O_CLOEXEC, 0666))
        {
            // A signal can interrupt the wait, which then begins again.
            if (m_fd >= 0)
                while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
        }
        ~StartLock()
        {
            if (m_fd >= 0)
                ::close(m_fd); // releases the lock
        }
        StartLock(const StartLock&) = delete;
        StartLock& operator=(const StartLock&) = delete;

    private:
        int m_fd;
    };

    std::string log_path()
    {
        return "/tmp/tnk_xvfb_" + std::to_string(::getpid()) + ".log";
    }

    std::string tail_of_log()
    {
        std::ifstream log(log_path());
        std::stringstream text;
        text << log.rdbuf();
        std::string all = text.str();
        return all.size() > 600 ? all.substr(all.size() - 600) : all;
    }
}

XServer::XServer()
{
    StartLock lock;
    // A further attempt cannot help when the program itself is missing, so that failure ends the
    // loop early.
    for (int attempt = 0; attempt < attempts && m_display.empty(); ++attempt)
        if (!start_once() && m_failure.find("not installed") != std::string::npos)
            break;
    // An earlier attempt may have left its reason behind.
    if (!m_display.empty())
        m_failure.clear();
}

XServer::~XServer()
{
    stop();
    ::unlink(log_path().c_str());
}

bool XServer::start_once()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_failure = "no pipe for the X server's display number";
        return false;
    }
    pid_t parent = ::getpid();
    // Built before the fork: the name holds the process id, and the child has another one.
    std::string log = log_path();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // no server left behind by a crashed test
        // If the parent died before prctl took effect, its death signal will not come, so the
        // child checks for a new parent.
        if (::getppid() != parent)
            std::_Exit(1);
        ::fcntl(fds[1], F_SETFD, 0); // the server writes its display number here
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Leaves without running the exit handlers copied from the test process. The status 127 is
        // what start_once() later reads as "not installed".
        std::_Exit(127);
    }
    ::close(fds[1]);
    if (m_pid < 0) {
        ::close(fds[0]);
        m_failure = "could not start a process for the X server";
        return false;
    }

    // The server writes its number once it accepts clients; a server that dies closes the pipe.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + start_timeout;
    bool ended = false;
    while (!ended && number.find('\n') == std::string::npos) {
        // Worked out anew in each round, so interrupted waits and partial reads do not stretch the
        // 30 seconds.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd wait { fds[0], POLLIN, 0 };
        int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        // The number may come in pieces, such as "9" and then "9\n", hence the appending.
        char buffer[16];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ended = true;
        else
            number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
        m_display = ":" + number;
        return true;
    }

    // A child that has already ended keeps its exit status until waitpid collects it, so the
    // signal does not hide a 127.
    int status = 0;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        m_failure = "Xvfb is not installed (the package xvfb; scripts/packages.sh installs it)";
    else
        m_failure = "the virtual X server (Xvfb) did not start: " + tail_of_log();
    return false;
}

void XServer::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    m_display.clear();
}

}
