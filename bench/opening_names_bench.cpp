// The opening label of the played moves, recomputed after every move over the whole built-in
// opening table: the goal is under 1 ms a call.
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include "board/game_record.h"
#include "model/state.h"
#include "openings/opening_lines.h"
#include "openings/opening_names.h"

namespace {
// A Classroom game of the given SAN moves, with the explorer on so that only the label and the
// last-move mark are computed.
app::AppState game_of(const std::vector<std::string>& sans)
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    board::load_game(state, state.board.start, sans);
    while (board::redo(state)) { }
    return state;
}

void run(benchmark::State& bench, app::AppState state)
{
    benchmark::DoNotOptimize(openings::builtin_opening_lines()); // parsed once, as at start
    for (auto _ : bench) {
        openings::update_opening_name(state);
        benchmark::DoNotOptimize(state.opening_label);
    }
    bench.SetLabel(fmt::format(
        "{} table lines, \"{}\"", openings::builtin_opening_lines().size(), state.opening_label));
}
}

// A named line deep in the table.
static void update_opening_name_ruy_lopez(benchmark::State& bench)
{
    run(bench,
        game_of({ "e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5",
            "Bb3", "d6", "c3", "O-O" }));
}
BENCHMARK(update_opening_name_ruy_lopez)->Unit(benchmark::kMicrosecond);

// A game of 40 moves that leaves the table's lines after its first move.
static void update_opening_name_long_game(benchmark::State& bench)
{
    app::AppState state = game_of({});
    for (int i = 0; i < 10; ++i)
        for (const char* san : { "Nf3", "Nf6", "Ng1", "Ng8" })
            state.english_san_moves.push_back(san);
    run(bench, std::move(state));
}
BENCHMARK(update_opening_name_long_game)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
