/*
 * Compares the Polyglot hash of several positions with known keys, then compares positions with
 * each other to show what the key depends on. Both tests go through one helper that turns a FEN
 * into a key.
 */
#include <cstdint>
#include <string_view>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/polyglot.h"

namespace {

// A FEN that does not parse is recorded as a failure and yields 0. EXPECT is used because gtest's
// ASSERT macros return without a value and so cannot stand in a function that returns one.
std::uint64_t key_of(std::string_view fen)
{
    auto position = chess::parse_fen(fen);
    EXPECT_TRUE(position) << fen << ": " << position.error().message;
    return position ? chess::polyglot_key(*position) : 0;
}

TEST(Polyglot, MatchesThePublishedTestKeys)
{
    struct KeyCase {
        std::string_view fen;
        std::uint64_t key;
    };
    // In the f6 and c3 rows a pawn stands ready to take en passant; in the e3 and d6 rows none
    // does.
    constexpr KeyCase cases[] = {
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9c },
        { "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196 },
        { "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0 },
        { "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4 },
        { "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78 },
        { "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1 },
        { "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9 },
        { "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637 },
        { "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560 },
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.fen);
        EXPECT_EQ(key_of(test.fen), test.key);
    }
}

TEST(Polyglot, CountsEnPassantOnlyWhenTheCaptureIsLegal)
{
    // The d4 pawn could take on e3, but that would open the fourth rank to the rook on h4.
    EXPECT_EQ(
        key_of("4K3/8/8/8/k2pP2R/8/8/8 b - e3 0 1"), key_of("4K3/8/8/8/k2pP2R/8/8/8 b - - 0 1"));
    // Without the rook the capture on e3 is legal, so the square must change the key.
    EXPECT_NE(
        key_of("4K3/8/8/8/k2pP3/8/8/8 b - e3 0 1"), key_of("4K3/8/8/8/k2pP3/8/8/8 b - - 0 1"));
    // The counters never enter the key.
    EXPECT_EQ(
        key_of("4K3/8/8/8/k2pP3/8/8/8 b - - 7 40"), key_of("4K3/8/8/8/k2pP3/8/8/8 b - - 0 1"));
}

} // namespace
