// The player report over 2,000 downloaded games, of which it reads the player's first 500:
// the goal is under 100 ms per report.
#include <string>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include "games/player_report.h"

namespace {
// Makes one PGN text up front and then times build_player_report on that same text, so generating
// it is not part of the measurement. Every field follows from the game's index, with no random
// source, so each run measures identical input. The player's colour alternates and the results
// cycle in threes, so any six games in a row hold each colour with each result once.
std::string downloaded_games(int count)
{
    static const char* openings[] = { "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6",
        "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6",
        "1. c4 e5 2. Nc3 Nf6 3. g3 d5" };
    static const char* results[] = { "1-0", "0-1", "1/2-1/2" };
    std::string text;
    for (int i = 0; i < count; ++i) {
        bool white = i % 2 == 0;
        text += fmt::format("[Event \"Rated {} game\"]\n[Site \"https://example.org/{}\"]\n"
                            "[Date \"{}.{:02}.{:02}\"]\n[White \"{}\"]\n[Black \"{}\"]\n"
                            "[Result \"{}\"]\n[WhiteElo \"{}\"]\n[BlackElo \"{}\"]\n"
                            "[TimeControl \"{}\"]\n[ECO \"B90\"]\n\n",
            i % 3 == 0 ? "Blitz" : "Rapid", i, 2020 + i % 5, 1 + i % 12, 1 + i % 28,
            white ? "player" : "rival", white ? "rival" : "player", results[i % 3], 1400 + i % 300,
            1500 + i % 200, i % 3 == 0 ? "180+2" : "600+0");
        text += openings[i % 4];
        // Each pass adds two full moves, and the bound varies with the index, so games end between
        // move 29 (i % 40 = 0) and move 69 (i % 40 = 39).
        for (int move = 6; move < 30 + i % 40; move += 2)
            text += fmt::format(" {}. Rb1 Rb8 {}. Ra1 Ra8", move, move + 1);
        text += fmt::format(" {}\n\n", results[i % 3]);
    }
    return text;
}
}

static void player_report_2000_games(benchmark::State& state)
{
    const std::string pgn = downloaded_games(2000);
    // DoNotOptimize keeps the compiler from dropping a report that nothing reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(games::build_player_report(pgn, "player", "Lichess"));
    state.SetLabel(fmt::format("{} bytes of PGN", pgn.size()));
}
BENCHMARK(player_report_2000_games)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
