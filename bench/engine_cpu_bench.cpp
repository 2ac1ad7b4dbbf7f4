// The program's own CPU while the engine analyses: the whole program in a real window (SDL's
// offscreen driver unless SDL_VIDEODRIVER says otherwise), started as a new user with a puzzle
// file, in the Classroom mode, the engine switched on as the control centre's Start does, and
// left to analyse the start position for a while. Beside it, the engine's own CPU over the same
// time. Then the window is asked to close with the engine still on, and the time to the loop's end
// is taken. With bench/frame_counter.so preloaded (TNK_FRAMES_OUT set), the frames drawn are
// counted too.
//   engine_cpu_bench [seconds] [engine]
#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include "app/program.h"
#include "app/update.h"
#include "model/state.h"
#include "program_bench.h"

namespace {
namespace fs = std::filesystem;
using app::Message;
using app::Task;
using Clock = std::chrono::steady_clock;

double own_cpu_seconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The engine: this process's one child.
pid_t child_pid()
{
    std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/children");
    pid_t pid = 0;
    in >> pid;
    if (pid == 0)
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            std::ifstream children(task.path() / "children");
            if (children >> pid)
                break;
        }
    return pid;
}

double process_cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return 0;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The CPU of this process's threads that Mesa's software renderer runs ("llvmpipe-N"): on a
// machine without a graphics card they draw the frames, elsewhere the card does.
double renderer_cpu_seconds()
{
    double ticks = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe", 0) != 0)
            continue;
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 15 && rest >> field; ++i)
            if (i == 14 || i == 15)
                ticks += std::stod(field);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

long long frames_drawn()
{
    const char* path = std::getenv("TNK_FRAMES_OUT");
    long long first = 0, frames = -1;
    if (path) {
        std::ifstream in(path);
        in >> first >> frames;
    }
    return frames;
}

struct Run {
    double seconds = 20;
    std::string engine = "/usr/games/stockfish";
    std::atomic<bool> ready = false;
    std::atomic<int> outputs = 0;
    Clock::time_point close_requested;
};
Run run;

void measure_then_close()
{
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!run.ready && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!run.ready) {
        std::printf("engine analysing: the engine did not start within 30 s\n");
        run.close_requested = Clock::now();
        bench::ask_window_to_close();
        return;
    }
    // The engine's start and first burst are left out; the steady analysis is what is measured.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pid_t engine = child_pid();
    double own = own_cpu_seconds(), theirs = process_cpu_seconds(engine);
    double renderer = renderer_cpu_seconds();
    long long frames = frames_drawn();
    int outputs = run.outputs;
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(run.seconds));
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    own = own_cpu_seconds() - own;
    theirs = process_cpu_seconds(engine) - theirs;
    renderer = renderer_cpu_seconds() - renderer;
    std::printf("engine analysing %.0f s (%s): program %.1f %% of a core, the engine %.1f %% "
                "(goal: the program under 10 %%)\n",
        elapsed, run.engine.c_str(), 100 * own / elapsed, 100 * theirs / elapsed);
    std::printf("  of the program's: %.1f %% in the software renderer's threads (Mesa llvmpipe)\n",
        100 * renderer / elapsed);
    std::printf("  %d outputs from the engine stream", run.outputs - outputs);
    if (frames >= 0)
        std::printf(", %lld frames drawn", frames_drawn() - frames);
    std::printf(" in that time\n");
    std::fflush(stdout);
    run.close_requested = Clock::now();
    bench::ask_window_to_close();
}
}

int main(int argc, char** argv)
{
    if (argc > 1)
        run.seconds = std::atof(argv[1]);
    if (argc > 2)
        run.engine = argv[2];
    if (!fs::exists(run.engine)) {
        std::printf("engine analysing: skipped, %s is not installed\n", run.engine.c_str());
        return 0;
    }
    fs::path root = bench::enter_new_user_home("engine-bench");
    std::ofstream(root / "data" / "Tarnwick" / "lichess_db_puzzle.csv")
        << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n";
    fs::current_path(fs::path(TNK_SOURCE_DIR) / "data");

    std::thread measurer(measure_then_close);
    int code = app::run_program([](app::AppState& state, Message message) -> Task {
        // The Classroom mode, which shows the engine's lines, the engine chosen in the settings,
        // then switched on: one after the other, as a user does it.
        if (std::holds_alternative<Message::Started>(message.kind))
            return Task::batch({ app::update(state, std::move(message)),
                Task::done(Message::ModeSelected { board::PlayMode::Classroom }) });
        if (std::holds_alternative<Message::ModeSelected>(message.kind))
            return Task::batch({ app::update(state, std::move(message)),
                Task::done(Message::EnginePathChosen { run.engine }) });
        if (std::holds_alternative<Message::EnginePathChosen>(message.kind))
            return Task::batch(
                { app::update(state, std::move(message)), Task::done(Message::StartEngine {}) });
        if (std::holds_alternative<Message::EngineReady>(message.kind))
            run.ready = true;
        if (std::holds_alternative<Message::EngineOutputReceived>(message.kind))
            ++run.outputs;
        return app::update(state, std::move(message));
    });
    double closing
        = std::chrono::duration<double, std::milli>(Clock::now() - run.close_requested).count();
    measurer.join();
    std::printf("close with the engine on: %.0f ms to the loop's end (the engine's quit bound: "
                "1000 ms)\n",
        closing);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return code;
}
