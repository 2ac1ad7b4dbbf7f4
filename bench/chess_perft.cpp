// Perft with its speed. "chess_perft [depth] [fen]" counts one position (the initial one unless a
// FEN is given); "chess_perft published" checks the six published test positions at their
// deepest published depth.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include "chess/fen.h"
#include "chess/movegen.h"

namespace {

struct Published {
    const char* fen;
    int depth;
    std::uint64_t nodes;
};

// Each count belongs to its row's exact position and depth, so changing one of the three needs the
// other two to match.
constexpr Published published[] = {
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324 },
    { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690 },
    { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083 },
    { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15833292 },
    { "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, 89941194 },
    { "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5, 164075551 },
};

// Prints the count and the speed; returns the count.
std::uint64_t timed_perft(chess::Position position, int depth)
{
    // The steady clock never jumps when the system time is set, so the interval can't come out
    // negative.
    auto start = std::chrono::steady_clock::now();
    std::uint64_t nodes = chess::perft(position, depth);
    double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The cast makes the argument match %llu whatever type std::uint64_t is on the platform. The
    // speed is worked out in double: 119060324 nodes in 0.5 s print as 238.1 M nodes/s.
    std::printf("perft %d: %llu nodes in %.3f s, %.1f M nodes/s\n", depth,
        static_cast<unsigned long long>(nodes), seconds, nodes / seconds / 1e6);
    return nodes;
}

} // namespace

int main(int argc, char** argv)
{
    // This word is tested before the depth is read, since atoi would turn it into 0.
    if (argc > 1 && std::string_view(argv[1]) == "published") {
        int mismatches = 0;
        for (const Published& test : published) {
            std::printf("%s\n  ", test.fen);
            // The result is dereferenced without a check, so every FEN in the table has to parse.
            std::uint64_t nodes = timed_perft(*chess::parse_fen(test.fen), test.depth);
            if (nodes != test.nodes) {
                std::printf(
                    "  MISMATCH: published %llu\n", static_cast<unsigned long long>(test.nodes));
                // A wrong count doesn't stop the run; the remaining positions are still counted,
                // and the exit code becomes 1 at the end.
                ++mismatches;
            }
        }
        std::printf("%s\n", mismatches ? "some counts differ" : "all counts match");
        return mismatches ? 1 : 0;
    }
    // The FEN is only read as the second argument, so a depth has to come before it, and its
    // spaces mean it must be quoted.
    int depth = argc > 1 ? std::atoi(argv[1]) : 6;
    std::string fen = argc > 2 ? argv[2] : std::string(chess::start_fen);
    auto position = chess::parse_fen(fen);
    if (!position) {
        std::fprintf(stderr, "%s\n", position.error().message.c_str());
        return 1;
    }
    timed_perft(*position, depth);
    return 0;
}
