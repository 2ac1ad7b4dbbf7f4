/*
 * Launches programs through posix_spawnp and reaps them with waitpid. Both public functions record
 * the child's redirections in a FileActions and pass it to spawn(), which gives back a pid or an
 * error. run_program() drains a pipe to its end before it waits, while start_program() leaves the
 * wait to a detached thread.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {
namespace {
    class FileActions {
    public:
        FileActions() { posix_spawn_file_actions_init(&m_actions); }
        ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
        // A copy would destroy the same actions twice.
        FileActions(const FileActions&) = delete;
        FileActions& operator=(const FileActions&) = delete;
        posix_spawn_file_actions_t* get() { return &m_actions; }

    private:
        posix_spawn_file_actions_t m_actions;
    };

    Result<pid_t> spawn(
        const std::string& program, const std::vector<std::string>& arguments, FileActions& actions)
    {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        // The array borrows the callers' strings; posix_spawnp does not modify them, so const can
        // be cast away.
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        // The error number is the return value, so errno is not consulted.
        int error
            = posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
        if (error != 0)
            return fail(std::strerror(error), program);
        return pid;
    }

    int wait_for_exit(pid_t pid)
    {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        // An exit with 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return -1;
    }
}

Result<ProgramRun> run_program(
    const std::string& program, const std::vector<std::string>& arguments)
{
    int pipe_ends[2];
    // Close-on-exec keeps both pipe ends out of the child, except the copy that dup2 puts on its
    // standard output.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return fail(std::strerror(errno), program);
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto pid = spawn(program, arguments, actions);
    // While the parent held this write end, the loop below would never see end of file.
    close(pipe_ends[1]);
    if (!pid) {
        close(pipe_ends[0]);
        return tl::unexpected(pid.error());
    }
    ProgramRun run;
    char buffer[4096];
    for (;;) {
        ssize_t count = read(pipe_ends[0], buffer, sizeof buffer);
        if (count > 0)
            run.output.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    close(pipe_ends[0]);
    // Waiting before the pipe is drained could hang: a child blocked on a full pipe never exits.
    run.exit_code = wait_for_exit(*pid);
    return run;
}

Result<void> start_program(const std::string& program, const std::vector<std::string>& arguments)
{
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    auto pid = spawn(program, arguments, actions);
    if (!pid)
        return tl::unexpected(pid.error());
    std::thread([child = *pid] { wait_for_exit(child); }).detach();
    return {};
}
}
