// The engine stream's delay between an engine line and its message, beyond the 50 ms pause that
// ends each reading cycle, and the review's time per position with stockfish at its depth.
//
// The program is its own engine: started through a link whose name ends in "-engine", it answers
// the handshake and prints, for each search, one line stamped with the monotonic clock (which all
// processes share) and its best move.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include "board/engine_stream.h"
#include "board/review.h"

#include "model/message.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// The engine process stamps its line with this and the benchmark subtracts the stamp from a later
// call, so both must keep using the same clock and unit.
std::int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        steady_clock::now().time_since_epoch())
        .count();
}

// Each reply is flushed at once, because output held in the buffer would delay the reader and be
// measured as latency. Commands other than these four are ignored without an answer.
int run_as_engine()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "uci")
            std::cout << "uciok\n" << std::flush;
        else if (line == "isready")
            std::cout << "readyok\n" << std::flush;
        else if (line.starts_with("go"))
            std::cout << "info depth 1 multipv 1 score cp 1 pv e2e4 " << now_ns()
                      << "\nbestmove e2e4\n"
                      << std::flush;
        else if (line == "quit")
            return 0;
    }
    // End of input ends the engine just as quit does, so it doesn't outlive a parent that closed
    // its side.
    return 0;
}

// The process id keeps runs at the same time apart, and the name's ending is what main looks for
// to act as the engine.
std::string engine_link()
{
    auto link = std::filesystem::temp_directory_path()
        / ("engine_latency_" + std::to_string(getpid()) + "-engine");
    // create_symlink throws if the name exists, so a link left by an earlier process with the same
    // id is removed first.
    std::filesystem::remove(link);
    // The link has to hold the resolved path: /proc/self/exe means a different program to each
    // process that follows it.
    std::filesystem::create_symlink(std::filesystem::canonical("/proc/self/exe"), link);
    return link.string();
}

// The stamp in the pv of line 1, "0.01 | e2e4 <ns>".
std::optional<std::int64_t> stamp_of(const board::EngineOutput& output)
{
    if (output.lines.empty())
        return std::nullopt;
    auto blank = output.lines[0].rfind(' ');
    // The text before the stamp, "0.01 | e2e4 ", is 12 characters long, so a bare "0.01 | e2e4"
    // with its 11 is turned away.
    if (blank == std::string::npos || output.lines[0].size() < 12)
        return std::nullopt;
    try {
        // stoll throws when the last word isn't a number or doesn't fit; the caller then skips
        // that output.
        return std::stoll(output.lines[0].substr(blank + 1));
    } catch (...) {
        return std::nullopt;
    }
}

// The stream runs on its own thread and hands over its sender in EngineReady. Each iteration sends
// a position, waits for an output with a new stamp and reports that line's age as the iteration's
// time.
void BM_LineToMessage(benchmark::State& state)
{
    std::string link = engine_link();
    std::stop_source stop;
    auto [out, messages] = runtime::channel<app::Message>(100, stop.get_token());
    // The thread takes over the channel's sending end but only refers to link and stop, so it must
    // be joined before they go out of scope.
    std::thread stream([&, out = std::move(out)]() mutable {
        board::run_engine(
            link, "depth 1", "8/8/8/8/8/8/8/K6k w - - 0 1", std::move(out), stop.get_token());
    });
    std::optional<board::EngineSender> sender;
    while (!sender) {
        auto message = messages.receive_for(5s);
        if (!message)
            break;
        if (auto* ready = std::get_if<app::Message::EngineReady>(&message->kind))
            sender = ready->sender;
    }
    std::int64_t last_stamp = 0;
    int position = 0;
    for (auto _ : state) {
        if (!sender) {
            state.SkipWithError("the stream did not start");
            break;
        }
        // Alternate two positions so that each search is a new one.
        sender->send(
            position++ % 2 ? "8/8/8/8/8/8/8/K6k w - - 0 1" : "8/8/8/8/8/8/8/K5k1 w - - 0 1");
        for (;;) {
            auto message = messages.receive_for(5s);
            if (!message) {
                state.SkipWithError("no output from the stream");
                break;
            }
            auto* output = std::get_if<app::Message::EngineOutputReceived>(&message->kind);
            if (!output)
                continue;
            std::optional<std::int64_t> stamp = stamp_of(output->output);
            // An output that still shows the previous search's line carries the old stamp, and
            // counting it would measure the wrong search.
            if (!stamp || *stamp == last_stamp)
                continue;
            last_stamp = *stamp;
            // A line stamped 53 ms ago gives 0.053 - 0.050 = 0.003 s. One that arrives in under 50
            // ms would come out negative and is counted as 0.
            double beyond_pause = static_cast<double>(now_ns() - *stamp) / 1e9 - 0.050;
            state.SetIterationTime(std::max(beyond_pause, 0.0));
            break;
        }
    }
    // The stop comes before the join so that the stream has a reason to end, and the link goes
    // last, when the stream can no longer start it.
    stop.request_stop();
    stream.join();
    std::filesystem::remove(link);
}
// Only the time given to SetIterationTime counts, not the whole wait for the message.
BENCHMARK(BM_LineToMessage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ReviewPerPosition(benchmark::State& state)
{
    const char* stockfish = "/usr/games/stockfish";
    if (!std::filesystem::exists(stockfish)) {
        state.SkipWithError("stockfish is not installed");
        return;
    }
    // 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6
    const std::vector<std::string> game {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
        "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
        "r1bqkbnr/1ppp1ppp/p1n5/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 1 4",
        "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5",
    };
    // The total is timed separately from the library's own figures, to derive the counter below.
    auto started = steady_clock::now();
    for (auto _ : state) {
        auto summary = board::review_positions(stockfish, game, board::review_depth);
        if (!summary)
            state.SkipWithError(summary.error().message.c_str());
    }
    std::chrono::duration<double, std::milli> spent = steady_clock::now() - started;
    // One iteration reviews the whole game, so three iterations over nine positions make 27; 2700
    // ms in all would give 100 ms per position.
    state.counters["ms_per_position"]
        = spent.count() / static_cast<double>(state.iterations() * game.size());
}
BENCHMARK(BM_ReviewPerPosition)->Unit(benchmark::kMillisecond)->Iterations(3);

}

int main(int argc, char** argv)
{
    // This comes before the benchmark library sees the arguments, so the child process answers as
    // an engine instead of running the benchmarks again.
    if (std::string_view(argv[0]).ends_with("-engine"))
        return run_as_engine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
