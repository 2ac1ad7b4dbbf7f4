/*
 * Feeds randomly damaged FEN and move texts to the parsers. A damaged FEN may be refused, but one
 * that is accepted must survive being written and read again, and then serves as the position for
 * damaged SAN and UCI texts. Any move read from those must be among the legal moves.
 */
#include <random>
#include <string>
#include <string_view>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "chess/uci.h"

namespace {

// Mangles a valid text byte by byte: outside text must give a value or an error, never a crash
// (the sanitizer build turns any overrun into a failure).
std::string mangled(std::string_view text, std::mt19937& random)
{
    std::string result(text);
    int edits = 1 + static_cast<int>(random() % 2);
    constexpr std::string_view alphabet = "pnbrqkPNBRQK12345678/ -wbKQkqe3x=+#O0";
    // The check for an empty text keeps the modulo below from dividing by zero.
    for (int i = 0; i < edits && !result.empty(); ++i) {
        std::size_t at = random() % result.size();
        switch (random() % 3) {
        case 0:
            result[at] = alphabet[random() % alphabet.size()];
            break;
        case 1:
            result.erase(at, 1);
            break;
        default:
            // Any byte value can go in, including zero and values outside ASCII. As `at` is below
            // the size, the new byte lands before an existing one, never at the very end.
            result.insert(at, 1, static_cast<char>(random() % 256));
            break;
        }
    }
    return result;
}

TEST(Robustness, MangledFenAndMoveTextNeverCrash)
{
    // The fixed seed gives the same sequence of damaged texts on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    constexpr std::string_view fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    constexpr std::string_view moves[]
        = { "Nxe5", "O-O-O+", "exf6 e.p.", "b1=Q#", "Qh4xe1!?", "e1g1", "a7a8q" };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string fen = mangled(fens[round % 3], random);
        auto position = chess::parse_fen(fen);
        if (!position)
            continue;
        ++accepted;
        EXPECT_EQ(chess::parse_fen(chess::to_fen(*position)), position) << fen;
        for (std::string_view move : moves) {
            std::string text = mangled(move, random);
            // Refusal and acceptance are both fine here, since an edit can turn one valid move
            // into another.
            if (auto san = chess::parse_san(*position, text)) {
                EXPECT_TRUE(chess::legal_moves(*position).contains(*san)) << fen << " " << text;
            }
            if (auto uci = chess::parse_uci(*position, text)) {
                EXPECT_TRUE(chess::legal_moves(*position).contains(*uci)) << fen << " " << text;
            }
        }
    }
    EXPECT_GT(
        accepted, 100); // the mangling leaves enough playable positions to exercise the readers
}

} // namespace
