/*
 * Counts the nodes of the move tree below six known positions and compares each total with a
 * table. One position object, parsed from the FEN, is handed to perft at every depth, so an error
 * in undoing a move would spoil the later counts. A copy taken beforehand is therefore compared
 * with it after each depth.
 */
#include <cstdint>
#include <string_view>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/movegen.h"

namespace {

struct PerftCase {
    std::string_view fen;
    std::uint64_t nodes[6]; // depths 1 to 6; 0 where no count is published
};

// The six published test positions and their node counts.
constexpr PerftCase perft_cases[] = {
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        { 20, 400, 8902, 197281, 4865609, 119060324 } },
    { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        { 48, 2039, 97862, 4085603, 193690690, 0 } },
    { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", { 14, 191, 2812, 43238, 674624, 11030083 } },
    { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        { 6, 264, 9467, 422333, 15833292, 0 } },
    { "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        { 44, 1486, 62379, 2103487, 89941194, 0 } },
    { "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        { 46, 2079, 89890, 3894594, 164075551, 0 } },
};

// Sanitizer builds are slow; a release build checks every count up to twenty million nodes.
#ifdef NDEBUG
constexpr std::uint64_t node_budget = 20'000'000;
#else
constexpr std::uint64_t node_budget = 200'000;
#endif

TEST(Perft, MatchesPublishedCountsAndRestoresThePosition)
{
    for (const PerftCase& test : perft_cases) {
        SCOPED_TRACE(test.fen);
        auto position = chess::parse_fen(test.fen);
        ASSERT_TRUE(position) << position.error().message;
        const chess::Position original = *position;
        // Counts grow with depth, so the loop ends at the first missing or too large one. With a
        // budget of 200000 the starting position stops after depth 4: 197281 fits and 4865609 does
        // not.
        for (int depth = 1;
             depth <= 6 && test.nodes[depth - 1] && test.nodes[depth - 1] <= node_budget; ++depth) {
            SCOPED_TRACE(depth);
            EXPECT_EQ(chess::perft(*position, depth), test.nodes[depth - 1]);
            EXPECT_EQ(*position, original);
        }
    }
}

} // namespace
