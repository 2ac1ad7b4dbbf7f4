// The explorer's cache file at the size years of use give it: 10,000 answers of the explorer's
// usual shape (about 20 MB). The goals: reading the file's text under 0.5 s, writing it under
// 0.3 s, and the handling of an answer on the main thread (MasterMovesReceived, which hands the
// answer to the file's writer and the crawl) under 1 ms.
#include <filesystem>
#include <random>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include "app/master_moves.h"
#include "app/boot.h"
#include "app/settings.h"
#include "app/update.h"
#include "base/files.h"
#include "chess/fen.h"
#include "model/state.h"
#include "openings/master_cache.h"
#include "openings/master_crawl.h"
#include "runtime/clock.h"

namespace {

namespace fs = std::filesystem;

const char* const names[] = { "Carlsen, Magnus", "Caruana, Fabiano", "Ding, Liren",
    "Nepomniachtchi, Ian", "Giri, Anish", "So, Wesley", "Aronian, Levon", "Anand, Viswanathan",
    "Kramnik, Vladimir", "Topalov, Veselin", "Müller, Jürgen", "Grischuk, Alexander" };
const char* const moves[][2] = { { "e2e4", "e4" }, { "d2d4", "d4" }, { "g1f3", "Nf3" },
    { "c2c4", "c4" }, { "g2g3", "g3" }, { "b2b3", "b3" }, { "f2f4", "f4" }, { "b1c3", "Nc3" },
    { "e1h1", "O-O" }, { "e7e8q", "e8=Q" }, { "b2b4", "b4" }, { "d2d3", "d3" } };

// An answer as the explorer gives one for a position of the opening: a dozen moves, eight top
// games, counts in the thousands.
openings::LichessBookResponse answer(std::mt19937& random)
{
    std::uniform_int_distribution<std::uint64_t> count(0, 200'000);
    std::uniform_int_distribution<std::uint32_t> rating(2400, 2880);
    openings::LichessBookResponse answer { count(random), count(random), count(random) };
    for (const auto& [uci, san] : moves)
        answer.moves.push_back({ uci, san, count(random), count(random), count(random),
            random() % 8 ? std::optional(rating(random)) : std::nullopt });
    answer.opening
        = openings::LichessOpening { "C65", "Ruy Lopez: Berlin Defense, l'Hermet Variation" };
    for (int i = 0; i < 8; ++i) {
        std::string id = fmt::format("{:08x}", random());
        answer.top_games.push_back(
            { id, openings::LichessPlayer { names[random() % 12], rating(random) },
                openings::LichessPlayer { names[random() % 12], rating(random) },
                random() % 3 == 0 ? std::nullopt
                                  : std::optional<std::string>(random() % 2 ? "white" : "black"),
                static_cast<std::int32_t>(1950 + random() % 75) });
    }
    return answer;
}

const openings::MasterCache& big_cache()
{
    static const openings::MasterCache cache = [] {
        std::mt19937 random(20);
        openings::MasterCache cache;
        for (int i = 0; i < 10'000; ++i)
            cache.emplace(
                fmt::format("rnbqkbnr/pppppppp/8/8/8/{}/PPPPPPPP/RNBQKBNR w KQkq - 0 1", i),
                answer(random));
        return cache;
    }();
    return cache;
}

fs::path bench_folder()
{
    fs::path folder
        = fs::temp_directory_path() / ("tnk-master-cache-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

void MasterCacheRead(benchmark::State& bench)
{
    const std::string text = openings::master_cache_to_json(big_cache());
    bench.counters["MB"] = double(text.size()) / 1e6;
    for (auto _ : bench) {
        auto cache = openings::read_master_cache(text);
        if (!cache || cache->size() != big_cache().size())
            bench.SkipWithError("the cache did not read back");
        benchmark::DoNotOptimize(cache);
    }
}

// The text as the writer makes it and the write through a temporary file.
void MasterCacheWrite(benchmark::State& bench)
{
    fs::path file = bench_folder() / "megadatabase.json";
    for (auto _ : bench) {
        std::string text = openings::master_cache_to_json(big_cache());
        if (!base::write_file_atomically(file, text))
            bench.SkipWithError("the write failed");
    }
    fs::remove_all(file.parent_path());
}

// An answer for the position on the board, with the state's cache and the file both holding the
// 10,000 answers, the crawl waiting on a clock that never moves.
void MasterMovesReceivedOnTheMainThread(benchmark::State& bench)
{
    fs::current_path(fs::path(TNK_SOURCE_DIR) / "data");
    fs::path file = bench_folder() / "megadatabase.json";
    (void)base::write_file_atomically(file, openings::master_cache_to_json(big_cache()));
    runtime::FakeClock clock;
    app::AppState state
        = app::initial_state(app::default_settings(), app::default_settings(), true);
    state.master_cache = big_cache();
    state.master_explorer = std::make_shared<openings::MasterExplorer>(
        file, openings::ExplorerEndpoints {}, [] { return std::string(); }, clock);
    app::update(state, app::Message::ModeSelected { board::PlayMode::Classroom });
    std::mt19937 random(7);
    const openings::LichessBookResponse shown = answer(random);
    const std::string key = app::master_position_key(state);
    for (auto _ : bench) {
        bench.PauseTiming();
        app::Message message { app::Message::MasterMovesReceived { key, shown } };
        bench.ResumeTiming();
        benchmark::DoNotOptimize(app::update(state, std::move(message)));
    }
    state.master_explorer.reset();
    fs::remove_all(file.parent_path());
}

}

BENCHMARK(MasterCacheRead)->Unit(benchmark::kMillisecond);
BENCHMARK(MasterCacheWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(MasterMovesReceivedOnTheMainThread)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
