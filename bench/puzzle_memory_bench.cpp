// The whole program's resident memory after a puzzle search of many results: the program in a
// real window (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise), started as a new
// user whose settings point at the generated puzzle file and keep no results limit, with the
// search tab's filters set for every theme from a rating on. The resident memory is taken a
// while after the start, then the search tab's Search is pressed (the message its button sends,
// through app::update), and the memory is taken again a while after the results have come in and
// the puzzle page has been drawn with them.
//   puzzle_memory_bench <puzzle file> [min rating = 2120]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "model/state.h"
#include "program_bench.h"

namespace {
namespace fs = std::filesystem;
using app::Message;
using app::Task;
using Clock = std::chrono::steady_clock;

constexpr auto settle = std::chrono::seconds(3);
constexpr double goal_mib = 250;

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in MiB.
double status_mib(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::atof(line.c_str() + name.size() + 1) / 1024.0;
    return 0;
}

struct Run {
    double start_mib = 0;
    Clock::time_point search_pressed;
    double search_seconds = 0;
    std::size_t results = 0;
    std::atomic<bool> measured = false;
};
Run run;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <puzzle file> [min rating]\n", argv[0]);
        return 2;
    }
    const fs::path puzzle_file = fs::absolute(argv[1]);
    const int min_rating = argc > 2 ? std::atoi(argv[2]) : 2120;
    if (!fs::exists(puzzle_file)) {
        std::fprintf(stderr, "no puzzle file at %s\n", puzzle_file.c_str());
        return 2;
    }
    fs::path root = bench::enter_new_user_home("memory-bench");
    fs::create_symlink(puzzle_file, root / "data" / "Tarnwick" / "lichess_db_puzzle.csv");
    {
        // The filters a user left in the tab last time, and no limit on the results.
        app::PellmoraConfig settings = app::load_settings(app::settings_path());
        settings.puzzle_db_location = puzzle_file.string();
        settings.search_results_limit = 100'000'000;
        settings.last_min_rating = min_rating;
        settings.last_max_rating = 4500;
        settings.last_min_popularity = -100;
        settings.last_theme = app::PuzzleTheme::All;
        settings.last_opening = app::Openings::Any;
        app::save_settings(app::settings_path(), settings);
    }
    fs::current_path(fs::path(TNK_SOURCE_DIR) / "data");

    // A search that never ends must not hold the bench for ever.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(2));
        if (!run.measured)
            bench::ask_window_to_close();
    }).detach();
    int code = app::run_program([](app::AppState& state, Message message) -> Task {
        if (std::holds_alternative<Message::Started>(message.kind)) {
            // Left alone for a while, as the start bench leaves it, then Search.
            Task settled = Task::perform(
                [] {
                    std::this_thread::sleep_for(settle);
                    run.start_mib = status_mib("VmRSS");
                    run.search_pressed = Clock::now();
                },
                [] { return Message::SearchTab { app::SearchMessage::Search {} }; });
            return Task::batch({ app::update(state, std::move(message)), std::move(settled) });
        }
        if (std::holds_alternative<Message::SearchResultsLoaded>(message.kind)) {
            const auto& found = std::get<Message::SearchResultsLoaded>(message.kind).puzzles;
            run.results = found ? found->size() : 0;
            run.search_seconds
                = std::chrono::duration<double>(Clock::now() - run.search_pressed).count();
            Task measured = Task::detached([] {
                // Frames of the puzzle page with the results are drawn meanwhile.
                std::this_thread::sleep_for(std::chrono::seconds(2));
                double after = status_mib("VmRSS");
                std::printf("puzzle search in the program, %zu results in %.2f s: resident %.1f "
                            "MiB after the search (goal: under %.0f MiB), %.1f MiB %.0f s after "
                            "the start before it; peak %.1f MiB\n",
                    run.results, run.search_seconds, after, goal_mib, run.start_mib,
                    std::chrono::duration<double>(settle).count(), status_mib("VmHWM"));
                std::fflush(stdout);
                run.measured = true;
                bench::ask_window_to_close();
            });
            return Task::batch({ app::update(state, std::move(message)), std::move(measured) });
        }
        return app::update(state, std::move(message));
    });
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    if (!run.measured) {
        std::printf("puzzle search in the program: the results never came\n");
        return 1;
    }
    return code;
}
