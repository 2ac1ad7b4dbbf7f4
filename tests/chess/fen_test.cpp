/*
 * Checks the FEN reader and writer against each other and the reader against exact error texts.
 * Well-formed positions must come back as the same text, and looser spellings that the reader
 * accepts must come back in the standard form. Two moves played from the start position show that
 * the en-passant field and the counters follow the game. Malformed or impossible positions must be
 * refused with a message that names the fault.
 */
#include <string>
#include <string_view>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "perft_positions.h"

namespace {

TEST(Fen, WritesBackWhatItRead)
{
    // The rows hold details that a writer could lose: an en-passant square no pawn can capture on
    // (e3), one where a capture is possible (f6), large counters, and castling rights that are
    // only partly left.
    constexpr std::string_view round_trip_positions[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "8/8/8/8/8/8/8/k6K b - - 99 150",
        "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1",
    };
    for (std::string_view fen : round_trip_positions) {
        SCOPED_TRACE(fen);
        auto position = chess::parse_fen(fen);
        // A failed read has no position to dereference, so the whole test ends here; the trace
        // tells which FEN it was.
        ASSERT_TRUE(position) << position.error().message;
        EXPECT_EQ(chess::to_fen(*position), fen);
    }
    // These positions must be stored exactly as the writer prints them, with both counters, for
    // the texts to match.
    for (std::string_view fen : perft_fens)
        EXPECT_EQ(chess::to_fen(*chess::parse_fen(fen)), fen);
}

TEST(Fen, ReadsMissingCountersAndOtherSpacing)
{
    // Leading blanks, runs of spaces and the trailing tab only separate fields, so this counts as
    // four. The missing counters become 0 and 1, which makes the result equal to the start
    // position.
    auto position = chess::parse_fen("  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   w KQkq -\t");
    ASSERT_TRUE(position) << position.error().message;
    EXPECT_EQ(position->halfmove_clock(), 0);
    EXPECT_EQ(position->fullmove_number(), 1);
    EXPECT_EQ(*position, chess::start_position());

    // The fifth field is the halfmove clock; the missing move number becomes 1.
    auto five_fields = chess::parse_fen("4k3/8/8/8/8/8/8/4K3 w - - 12");
    ASSERT_TRUE(five_fields) << five_fields.error().message;
    EXPECT_EQ(chess::to_fen(*five_fields), "4k3/8/8/8/8/8/8/4K3 w - - 12 1");
}

TEST(Fen, WritesTheSquarePassedOverAfterEveryDoubleStep)
{
    chess::Position position = chess::start_position();
    // A UCI move is read against the position it is played in, so parsing and playing must
    // alternate.
    chess::make_move(position, *chess::parse_uci(position, "e2e4"));
    // No black pawn can take on e3, yet the square is written: the double step decides, not
    // whether a capture exists.
    EXPECT_EQ(
        chess::to_fen(position), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // Reset writes the counters as 0 1 and leaves the other fields alone. After e2e4 they are 0
    // and 1 anyway, so only the check after the knight move can show a difference.
    EXPECT_EQ(chess::to_fen(position, chess::Counters::Reset),
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    chess::make_move(position, *chess::parse_uci(position, "g8f6"));
    // A knight move without a capture takes the halfmove clock from 0 to 1, and a move by Black
    // raises the move number to 2. The en-passant square lasts for one move and is gone.
    EXPECT_EQ(
        chess::to_fen(position), "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2");
    EXPECT_EQ(chess::to_fen(position, chess::Counters::Reset),
        "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
}

TEST(Fen, ReadsTheEnPassantFieldInEitherForm)
{
    // Some writers name the pawn that double-stepped instead of the square it passed over.
    auto pawn_form
        = chess::parse_fen("rnbqkbnr/pppp1ppp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 3");
    ASSERT_TRUE(pawn_form) << pawn_form.error().message;
    // The reader turns the pawn's square into the one it passed over, so e4 is written back as e3.
    EXPECT_EQ(
        chess::to_fen(*pawn_form), "rnbqkbnr/pppp1ppp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3");
    auto white_pawn_form
        = chess::parse_fen("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d5 0 3");
    ASSERT_TRUE(white_pawn_form) << white_pawn_form.error().message;
    // A black pawn steps down the board, so here the passed square lies above it: d5 becomes d6.
    EXPECT_EQ(white_pawn_form->en_passant_square(), *chess::parse_square("d6"));
}

TEST(Fen, RefusesMalformedAndImpossiblePositions)
{
    struct BadFen {
        std::string_view fen;
        // Compared word for word, so rewording a message in the reader means changing it here too.
        std::string_view error;
    };
    // Ranks are summed by squares, so "44P" is 4 + 4 + 1 = 9. Seven queens need six promotions,
    // but with eight pawns on the board none is missing. The en-passant rows fail for different
    // reasons: the pawn has not stepped (e6 with the pawn on e7), the wrong side is to move (e3
    // with White to move), the pawn's home square is occupied (a knight on e7), or the rank is
    // impossible (a1).
    constexpr BadFen cases[] = {
        { "", "a FEN has 4 to 6 fields, not 0" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "a FEN has 4 to 6 fields, not 3" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",
            "a FEN has 4 to 6 fields, not 7" },
        { "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            "the piece placement has 7 ranks, not 8" },
        { "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            "the piece placement has 9 ranks, not 8" },
        { "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            "rank 7 (\"ppppppp\") covers 7 squares, not 8" },
        { "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            "unknown piece letter '9' on rank 6" },
        { "rnbqkbnr/pppppppp/8/8/8/44P/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            "rank 3 (\"44P\") covers 9 squares, not 8" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
            "unknown piece letter 'X' on rank 1" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
            "the side to move is \"x\", not 'w' or 'b'" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",
            "unknown castling letter 'x' in \"KQkx\"" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKq - 0 1",
            "castling letter 'K' appears twice in \"KKq\"" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
            "the en-passant field \"e9\" is neither '-' nor a square" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
            "the halfmove clock \"x\" is not a whole number" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",
            "the halfmove clock \"-1\" is not a whole number" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",
            "the move number \"0\" is not a whole number from 1" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 99999999999",
            "the move number \"99999999999\" is not a whole number from 1" },
        { "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
            "Black has 0 kings; there must be exactly one" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq - 0 1",
            "White has 2 kings; there must be exactly one" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w kq - 0 1",
            "a pawn stands on h1, on the first or last rank" },
        { "pnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kk - 0 1",
            "a pawn stands on a8, on the first or last rank" },
        { "4k3/8/8/8/8/8/PPPPPPPP/QQQQKQQQ w - - 0 1",
            "White has more pieces than promotions of its missing pawns allow" },
        { "4k3/8/8/PPPPPPPP/8/8/PPPPPPPP/4K3 w - - 0 1",
            "White has 16 pawns; at most 8 are possible" },
        { "4k3/8/8/8/8/8/8/4K2r b - - 0 1", "the side not to move (White) is in check" },
        { "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move (Black) is in check" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",
            "castling right 'K' needs the king on e1 and the rook on h1" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",
            "White has 0 kings; there must be exactly one" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w Q - 0 1",
            "castling right 'Q' needs the king on e1 and the rook on a1" },
        { "1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1",
            "castling right 'q' needs the king on e8 and the rook on a8" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
            "no double pawn step can have passed over the en-passant square e6" },
        { "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
            "no double pawn step can have passed over the en-passant square e3" },
        { "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1",
            "no double pawn step can have passed over the en-passant square e6" },
        { "rnbqkb1r/ppppnppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
            "no double pawn step can have passed over the en-passant square e6" },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq a1 0 1",
            "no double pawn step can have passed over the en-passant square a1" },
    };
    for (const BadFen& test : cases) {
        SCOPED_TRACE(test.fen);
        auto position = chess::parse_fen(test.fen);
        // A FEN accepted by mistake carries no error, so the test must stop before the message is
        // read.
        ASSERT_FALSE(position);
        EXPECT_EQ(position.error().message, test.error);
    }
}

} // namespace
