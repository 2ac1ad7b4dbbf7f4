// Runs a windowed program under measurement and prints, one "name value" per line: the time
// from its start to its first frame, its resident memory and threads after `settle` seconds,
// the CPU it uses and the frames it draws while left alone for `idle` seconds, and the time
// from a close request (SIGTERM, which SDL turns into one) to its exit.
//   window_probe <frame_counter.so> <settle s> <idle s> <program> [arguments...]
// The program inherits the environment and the working folder; the frame counter is preloaded
// into it and reports through a file in the temporary folder.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

long long monotonic_ns()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Frames {
    long long first_ns = 0;
    long long count = 0;
};

Frames read_frames(const std::string& path)
{
    Frames frames;
    std::ifstream in(path);
    in >> frames.first_ns >> frames.count;
    return frames;
}

std::string status_field(pid_t pid, const std::string& name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream fields(line.substr(name.size() + 1));
            std::string value;
            fields >> value;
            return value;
        }
    return "0";
}

// User and system time of the process and all its threads, in clock ticks.
long long cpu_ticks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

bool exited(pid_t pid, int& status)
{
    return ::waitpid(pid, &status, WNOHANG) == pid;
}
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr,
            "usage: %s <frame_counter.so> <settle s> <idle s> <program> [args...]\n", argv[0]);
        return 2;
    }
    std::string preload = argv[1];
    double settle = std::atof(argv[2]);
    double idle = std::atof(argv[3]);
    std::string frames_file = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp")
        + std::string("/tnk-frames-") + std::to_string(getpid());
    std::remove(frames_file.c_str());

    long long started_ns = monotonic_ns();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        ::setenv("TNK_FRAMES_OUT", frames_file.c_str(), 1);
        ::execvp(argv[4], argv + 4);
        std::perror("exec");
        ::_exit(127);
    }
    int status = 0;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    Frames frames;
    while ((frames = read_frames(frames_file)).count == 0) {
        if (exited(pid, status) || Clock::now() > deadline) {
            std::fprintf(stderr, "the program showed no frame\n");
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("first_frame_ms %.1f\n", (frames.first_ns - started_ns) / 1e6);

    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    std::printf("rss_mib %.1f\n", std::atof(status_field(pid, "VmRSS").c_str()) / 1024);
    std::printf("threads %s\n", status_field(pid, "Threads").c_str());

    long long ticks_before = cpu_ticks(pid);
    long long frames_before = read_frames(frames_file).count;
    auto idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle));
    double idle_seconds = std::chrono::duration<double>(Clock::now() - idle_start).count();
    long long ticks = cpu_ticks(pid) - ticks_before;
    std::printf("idle_cpu_percent %.2f\n",
        100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK))
            / idle_seconds);
    std::printf("idle_frames %lld\n", read_frames(frames_file).count - frames_before);

    auto close_at = Clock::now();
    ::kill(pid, SIGTERM);
    deadline = close_at + std::chrono::seconds(30);
    while (!exited(pid, status)) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "the program did not exit within 30 s of the close request\n");
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::printf("exit_ms %.1f\n",
        std::chrono::duration<double, std::milli>(Clock::now() - close_at).count());
    std::printf("exit_code %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::remove(frames_file.c_str());
    return 0;
}
