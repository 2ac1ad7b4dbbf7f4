// The Notation page's two costs on the main thread: a pasted text of 3,000 games analysed through
// update (the goal is under 150 ms), and the page built from the state and laid out with a game
// of 400 half-moves, each labelled by a review, as after every update (under 2 ms a frame).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include "app/update.h"
#include "model/message.h"
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/notation_page.h"

namespace {
namespace fs = std::filesystem;

// The twenty games of the tests' library, 150 times over.
std::string three_thousand_games()
{
    std::ifstream in(fs::path(TNK_SOURCE_DIR) / "tests" / "app" / "fixtures" / "twenty_games.pgn",
        std::ios::binary);
    std::stringstream twenty;
    twenty << in.rdbuf();
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += twenty.str() + "\n\n";
    return text;
}

void PasteOf3000GamesAnalysed(benchmark::State& bench)
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    app::update(state, app::Message { app::Message::PgnInputChanged { three_thousand_games() } });
    for (auto _ : bench)
        benchmark::DoNotOptimize(
            app::update(state, app::Message { app::Message::AnalyzePgnInput {} }));
    bench.SetLabel(fmt::format("{} games, {} bytes; goal under 150 ms", state.library_games.size(),
        state.pgn_input.size()));
}

// A Classroom game of 400 half-moves, every one with a review label and every tenth with a side
// line's note, the card open under it.
app::AppState long_reviewed_game()
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    state.opening_label = "Opening: Réti Opening";
    const char* sans[] = { "Nf3", "Nf6", "Ng1", "Ng8" };
    const char* labels[] = { "Best Move", "Excellent", "Good", "Inaccuracy", "Mistake", "Book" };
    for (std::size_t i = 0; i < 400; ++i) {
        state.san_moves.push_back(sans[i % 4]);
        state.english_san_moves.push_back(sans[i % 4]);
        state.review[i] = labels[i % 6];
        if (i % 10 == 0)
            state.variation_map[i] = "Nc3 Nc6 Nb1 Nb8";
    }
    state.result_label = "1/2-1/2";
    return state;
}

void NotationPageBuildAndLayout(benchmark::State& bench)
{
    fs::current_path(fs::path(TNK_SOURCE_DIR) / "data");
    const app::AppState state = long_reviewed_game();
    toolkit::testing::Harness<app::Message> ui({ 430, 900 });
    ui.show(views::notation_page(state));
    for (auto _ : bench) {
        ui.surface().set_root(views::notation_page(state).take_node());
        benchmark::DoNotOptimize(ui.frame());
    }
    bench.SetLabel(fmt::format("{} half-moves; goal under 2 ms", state.san_moves.size()));
}
}

BENCHMARK(PasteOf3000GamesAnalysed)->Unit(benchmark::kMillisecond);
BENCHMARK(NotationPageBuildAndLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
