// The opening trainer's panel built from the state and laid out, as after every update in the
// Course mode: the goal is under 2 ms (2,000 µs) a frame.
#include <filesystem>
#include <benchmark/benchmark.h>
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/trainer_panel.h"

namespace {
// A position early in a game with a busy book: twenty candidates and ten moves played.
app::AppState trainer_state()
{
    app::AppState state;
    state.mode = board::PlayMode::Course;
    state.opening_label = "Italian Game | Giuoco Piano";
    for (int i = 0; i < 12; ++i)
        state.book_files.push_back("book " + std::to_string(i) + " (1.20 MB)");
    state.selected_book = state.book_files.front();
    const char* moves[] = { "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3",
        "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3" };
    std::uint16_t weight = 400;
    for (const char* move : moves)
        state.trainer_book_moves.push_back({ move, weight -= 17 });
    for (const char* san : { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "c3", "Nf6", "d3", "d6" })
        state.san_moves.push_back(san);
    return state;
}

void TrainerPanelBuildAndLayout(benchmark::State& bench)
{
    std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    const app::AppState state = trainer_state();
    toolkit::testing::Harness<app::Message> ui({ 430, 900 });
    ui.show(views::trainer_panel(state));
    for (auto _ : bench) {
        ui.surface().set_root(views::trainer_panel(state).take_node());
        benchmark::DoNotOptimize(ui.frame());
    }
}
}

BENCHMARK(TrainerPanelBuildAndLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
