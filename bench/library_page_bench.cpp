// The game library page built from the state and laid out with 3,000 games, as after every
// keystroke in its search box: the goal is under 16 ms (16,000 µs) a frame, with and without a
// search text.
#include <filesystem>
#include <string>
#include <benchmark/benchmark.h>
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/game_library_page.h"

namespace {
// 3,000 games with names of the usual length, ratings, results and years.
app::AppState library_state(std::string search)
{
    app::AppState state;
    const char* results[] = { "1-0", "0-1", "1/2-1/2" };
    for (int i = 0; i < 3000; ++i) {
        games::PgnGame game;
        game.white
            = "Whitfield, Anna " + std::to_string(i) + " (2" + std::to_string(100 + i % 800) + ")";
        game.black
            = "Blackmore, Jon " + std::to_string(i) + " (1" + std::to_string(900 + i % 99) + ")";
        game.result = results[i % 3];
        game.year = std::to_string(1990 + i % 35);
        game.moves = { i % 2 ? "e4" : "d4", i % 3 ? "c5" : "Nf6", "Nf3" };
        state.library_filtered.push_back(std::move(game));
    }
    state.library_games = state.library_filtered;
    state.library_search = std::move(search);
    state.settings.pgn_database_path = "/home/user/games/LichessWhite.pgn";
    return state;
}

void run(benchmark::State& bench, const std::string& search)
{
    std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    const app::AppState state = library_state(search);
    toolkit::testing::Harness<app::Message> ui({ 430, 900 });
    ui.show(views::game_library_page(state));
    for (auto _ : bench) {
        ui.surface().set_root(views::game_library_page(state).take_node());
        benchmark::DoNotOptimize(ui.frame());
    }
}

void LibraryPageAllGames(benchmark::State& bench)
{
    run(bench, "");
}
// Matches every game by its White name, so all four texts of most games are lowered.
void LibraryPageSearchMatchingAll(benchmark::State& bench)
{
    run(bench, "ANNA");
}
// Matches a tenth of the games, by year.
void LibraryPageSearchByYear(benchmark::State& bench)
{
    run(bench, "2001");
}
}

BENCHMARK(LibraryPageAllGames)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryPageSearchMatchingAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryPageSearchByYear)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
