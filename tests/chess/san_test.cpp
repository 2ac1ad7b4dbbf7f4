/*
 * Checks SAN in both directions. A recursive walk writes each legal move near six positions and
 * reads it back, which shows that the two directions agree but not that the text is standard.
 * Tables of fixed texts cover that: one for the exact form written, one for looser forms the
 * reader accepts, and one for texts it must refuse with a fitting message. Moves in the tables are
 * given in UCI, which names both squares and needs no disambiguation.
 */
#include <string>
#include <string_view>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "perft_positions.h"

namespace {

// A bad FEN is recorded as a failure and replaced by the starting position, so that the caller
// always gets a usable one.
chess::Position position_of(std::string_view fen)
{
    auto position = chess::parse_fen(fen);
    EXPECT_TRUE(position) << fen << ": " << position.error().message;
    return position.value_or(chess::start_position());
}

// An unreadable move is recorded as a failure and comes back as the default move. ASSERT cannot be
// used here, because the function returns a value.
chess::Move uci_move(const chess::Position& position, std::string_view uci)
{
    auto move = chess::parse_uci(position, uci);
    EXPECT_TRUE(move) << uci << ": " << move.error().message;
    return move.value_or(chess::Move());
}

// Every move of every position within `plies` of the root reads back from its SAN.
void expect_round_trips(chess::Position& position, int plies, int& checked)
{
    for (chess::Move move : chess::legal_moves(position)) {
        std::string san = chess::to_san(position, move);
        auto read = chess::parse_san(position, san);
        // A failed ASSERT leaves this level of the recursion only. The move made by the level
        // above is still taken back there, so the position stays in step.
        ASSERT_TRUE(read) << chess::to_fen(position) << " " << san << ": " << read.error().message;
        ASSERT_EQ(*read, move) << chess::to_fen(position) << " " << san;
        // Moves are counted at every level, not just at the leaves, so the total is the sum of the
        // node counts of all depths.
        ++checked;
        if (plies > 1) {
            chess::Undo undo = chess::make_move(position, move);
            expect_round_trips(position, plies - 1, checked);
            // The move must be taken back before the loop goes on, because the next move in the
            // list belongs to the position as it was on entry.
            chess::unmake_move(position, move, undo);
        }
    }
}

TEST(San, EveryMoveOfThePerftTreesReadsBackFromItsText)
{
    int checked = 0;
    for (std::string_view fen : perft_fens) {
        SCOPED_TRACE(fen);
        chess::Position position = position_of(fen);
        expect_round_trips(position, 3, checked);
    }
    // Three plies add up the counts for depths 1 to 3, for example 20 + 400 + 8902 = 9322 for the
    // starting position. The fixed total also catches moves that were skipped or never generated,
    // which the round trip alone would not notice.
    EXPECT_EQ(checked,
        20 + 400 + 8902 + 48 + 2039 + 97862 + 14 + 191 + 2812 + 6 + 264 + 9467 + 44 + 1486 + 62379
            + 46 + 2079 + 89890);
}

// Serves both directions: the writing test expects `san` from `uci`, and the reading test expects
// `uci` from `san`.
struct WriteCase {
    std::string_view fen;
    std::string_view uci;
    std::string_view san;
};

TEST(San, WritesTheStandardForm)
{
    // The file is preferred for telling pieces apart, then the rank, then both. With queens on a1,
    // a5 and e1 all able to reach e5, the one on e1 is alone on its file (Qee5) and the one on a5
    // alone on its rank (Q5e5), but the one on a1 shares its file with a5 and its rank with e1,
    // hence Qa1e5.
    constexpr WriteCase cases[] = {
        { chess::start_fen, "e2e4", "e4" },
        { chess::start_fen, "g1f3", "Nf3" },
        // Disambiguation by file, by rank, and by both with three queens.
        { "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2" },
        { "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3" },
        { "6k1/8/8/Q7/8/8/8/Q3Q1K1 w - - 0 1", "a1e5", "Qa1e5" },
        { "6k1/8/8/Q7/8/8/8/Q3Q1K1 w - - 0 1", "e1e5", "Qee5" },
        { "6k1/8/8/Q7/8/8/8/Q3Q1K1 w - - 0 1", "a5e5", "Q5e5" },
        // A pinned knight does not count as a rival.
        { "4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "b1d2", "Nd2" },
        { "4k3/4r3/8/8/8/5N2/4N3/4K3 w - - 0 1", "f3d4", "Nd4" },
        // Promotions, with capture, check and mate.
        { "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+" },
        { "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "exd8=N" },
        { "7k/4P3/6K1/8/8/8/8/8 w - - 0 1", "e7e8q", "e8=Q#" },
        { "7k/4P3/6K1/8/8/8/8/8 w - - 0 1", "e7e8r", "e8=R#" },
        { "7k/4P3/6K1/8/8/8/8/8 w - - 0 1", "e7e8b", "e8=B" },
        // Castling, en passant, check by a pawn.
        { "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "O-O" },
        { "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O" },
        { "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+" },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6" },
        { "8/8/4k3/8/3P4/8/8/4K3 w - - 0 1", "d4d5", "d5+" },
        { "rnbqkbnr/ppppp2p/5p2/6p1/4P3/8/PPPP1PPP/RNBQKBNR w KQkq g6 0 3", "d1h5", "Qh5#" },
    };
    for (const WriteCase& test : cases) {
        SCOPED_TRACE(std::string(test.fen) + " " + std::string(test.uci));
        chess::Position position = position_of(test.fen);
        EXPECT_EQ(chess::to_san(position, uci_move(position, test.uci)), test.san);
    }
}

TEST(San, ReadsTheVariantForms)
{
    // Check marks are read but not verified: Nf3+! is accepted although the knight gives no check,
    // and e8=R although the rook does give one.
    constexpr WriteCase cases[] = {
        { "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "0-0" },
        { "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "0-0-0" },
        { "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O!?" },
        { "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "0-0-0+" },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6 e.p." },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6e.p." },
        { "8/8/8/2k5/3pP3/8/8/4K3 b - e3 0 2", "d4e3", "dxe3 e.p.+" },
        { "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8Q+" },
        { "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", "e8=R" },
        { "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e8N" },
        { chess::start_fen, "e2e4", "e4!" },
        { chess::start_fen, "e2e4", "e4?" },
        { chess::start_fen, "e2e4", "e4!!" },
        { chess::start_fen, "e2e4", "e4??" },
        { chess::start_fen, "e2e4", "e4?!" },
        { chess::start_fen, "g1f3", "Nf3+!" },
        { "rnbqkbnr/ppppp2p/5p2/6p1/4P3/8/PPPP1PPP/RNBQKBNR w KQkq g6 0 3", "d1h5", "Qh5#" },
        // Superfluous disambiguation still names the one move.
        { chess::start_fen, "g1f3", "Ngf3" },
        { chess::start_fen, "g1f3", "Ng1f3" },
    };
    for (const WriteCase& test : cases) {
        SCOPED_TRACE(std::string(test.fen) + " " + std::string(test.san));
        chess::Position position = position_of(test.fen);
        auto move = chess::parse_san(position, test.san);
        ASSERT_TRUE(move) << move.error().message;
        // Comparing UCI text checks the squares and the promotion piece.
        EXPECT_EQ(chess::to_uci(*move), test.uci);
    }
}

TEST(San, RefusesAmbiguousIllegalAndMalformedTexts)
{
    // `message_part` need only occur somewhere in the error message, so the rest of the wording
    // may change without breaking the test.
    struct BadCase {
        std::string_view fen;
        std::string_view san;
        std::string_view message_part;
    };
    // The messages separate three kinds of failure: text that does not have the shape of a move,
    // well-formed text that matches no legal move, and text that matches several. Qae5 is
    // ambiguous because a1 and a5 share the file, Q1e5 because a1 and e1 share the rank.
    constexpr BadCase cases[] = {
        { "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", "ambiguous" },
        { "6k1/8/8/Q7/8/8/8/Q3Q1K1 w - - 0 1", "Qae5", "ambiguous" },
        { "6k1/8/8/Q7/8/8/8/Q3Q1K1 w - - 0 1", "Q1e5", "ambiguous" },
        { chess::start_fen, "e5", "not a legal move" },
        { chess::start_fen, "Nf3x", "not a SAN move" },
        { chess::start_fen, "Nxf3", "not a legal move" }, // nothing to take
        { chess::start_fen, "O-O", "not legal" }, { chess::start_fen, "", "not a SAN move" },
        { chess::start_fen, "xe4", "not a SAN move" },
        { chess::start_fen, "Zf3", "not a SAN move" },
        { "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8", "not a legal move" }, // no promotion piece
        { "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=K", "not a SAN move" },
        { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "Kg1",
            "not a legal move" }, // castling is never a king step
        { "4k3/8/8/8/3p4/4P3/8/4K3 w - - 0 1", "d4", "not a legal move" }, // a push, not exd4
        { "4k3/8/8/8/8/8/8/K7 w - - 0 1", "b1",
            "not a legal move" }, // no square behind the first rank
    };
    for (const BadCase& test : cases) {
        SCOPED_TRACE(std::string(test.fen) + " " + std::string(test.san));
        auto move = chess::parse_san(position_of(test.fen), test.san);
        // Stops here if a move was read after all, since there would be no error to look at below.
        ASSERT_FALSE(move);
        EXPECT_NE(move.error().message.find(test.message_part), std::string::npos)
            << move.error().message;
    }
}

} // namespace
