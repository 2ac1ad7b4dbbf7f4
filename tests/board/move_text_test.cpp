/*
 * Checks the conversions between moves, their SAN texts in several languages and UCI, and the
 * repair of en passant squares in FEN text. The English cases are tested both ways: a UCI move is
 * written as SAN, and chess::parse_san must read that text back as the same move. The remaining
 * tests cover translated piece letters, short or illegal input, the promotion choice and the en
 * passant field.
 */
#include "board/move_text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/san.h"
#include "chess/uci.h"

namespace {
using app::Language;

chess::Position position(std::string_view fen)
{
    auto parsed = chess::parse_fen(fen);
    // ASSERT cannot be used in a function that returns a value, so a bad FEN is recorded as a
    // failure and the start position stands in, which avoids reading an empty result.
    EXPECT_TRUE(parsed) << fen;
    return parsed ? *parsed : chess::start_position();
}

struct MoveTextTest : ::testing::Test {
    // The translation files are read from the working directory, as the program does.
    void SetUp() override { std::filesystem::current_path(TNK_SOURCE_DIR "/data"); }
};

struct SanCase {
    const char* fen;
    const char* uci;
    const char* san;
};

// When several pieces of a kind can reach the square, the file is tried first, then the rank, then
// both. Of the queens on a5, a1 and e1, the one on e1 is alone on its file (Qee5), the one on a5
// shares its file but not its rank (Q5e5), and the one on a1 shares both (Qa1e5).
const SanCase english_cases[] = {
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4" },
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3" },
    { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "0-0" },
    { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "0-0-0" },
    { "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "0-0" }, // gives check, still no mark
    { "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2" },
    { "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3" },
    { "2k5/8/8/Q7/8/8/8/Q3Q2K w - - 0 1", "a1e5", "Qa1e5" }, // neither file nor rank suffices
    { "2k5/8/8/Q7/8/8/8/Q3Q2K w - - 0 1", "a5e5", "Q5e5" },
    { "2k5/8/8/Q7/8/8/8/Q3Q2K w - - 0 1", "e1e5", "Qee5" },
    { "4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "f3e5", "Nxe5" },
    { "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6 e.p." },
    { "8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6 e.p.+" },
    { "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", "e8=Q" },
    { "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+" },
    { "k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "e7e8q", "e8=Q#" },
    { "4r3/3P4/8/8/8/8/k7/4K3 w - - 0 1", "d7e8n", "dxe8=N" },
    { "8/8/4k3/8/3P4/8/8/4K3 w - - 0 1", "d4d5", "d5+" },
};
}

TEST_F(MoveTextTest, WritesSanThatReadsBackAsTheSameMove)
{
    for (const SanCase& c : english_cases) {
        SCOPED_TRACE(c.uci);
        chess::Position board = position(c.fen);
        EXPECT_EQ(board::move_to_san(board, c.uci, Language::English), c.san);
        // Reading the text back shows that it is unambiguous in its position, and that the parser
        // accepts this program's own forms, such as castling with zeros and the "e.p." suffix.
        auto read = chess::parse_san(board, c.san);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(chess::to_uci(*read), c.uci);
    }
}

TEST_F(MoveTextTest, TranslatesPieceLettersButNotMarks)
{
    struct Case {
        Language language;
        const char* knight_move; // Nbd2
        const char* promotion; // e8=Q+
    };
    // The file letter, the "=" and the check mark are the same in each row; only the piece letter
    // changes, both at the front and after a promotion.
    const Case cases[] = {
        { Language::English, "Nbd2", "e8=Q+" },
        { Language::Portuguese, "Cbd2", "e8=D+" },
        { Language::Spanish, "Cbd2", "e8=D+" },
        { Language::French, "Cbd2", "e8=D+" },
        { Language::Chinese, "马bd2", "e8=后+" },
        { Language::Dutch, "Pbd2", "e8=D+" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        EXPECT_EQ(
            board::move_to_san(position("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1"), "b1d2", c.language),
            c.knight_move);
        EXPECT_EQ(
            board::move_to_san(position("k7/4P3/8/8/8/8/8/4K3 w - - 0 1"), "e7e8q", c.language),
            c.promotion);
        // Castling names no piece, so its text is the same in each language.
        EXPECT_EQ(board::move_to_san(
                      position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"), "e1c1", c.language),
            "0-0-0");
    }
    EXPECT_EQ(board::piece_label(Language::Spanish, "Q"), "D");
    for (const char* other : { "X", "", "QQ" })
        EXPECT_EQ(board::piece_label(Language::Spanish, other), "R"); // the king's text
}

TEST_F(MoveTextTest, GivesNoSanForShortTextOrEmptySquare)
{
    chess::Position start = chess::start_position();
    EXPECT_EQ(board::move_to_san(start, "e2e", Language::English), std::nullopt);
    // e3 is empty in the start position, so there is no piece to name and no text is given.
    EXPECT_EQ(board::move_to_san(start, "e3e4", Language::English), std::nullopt);
    // An illegal move still gets a text, without a mark; a fifth character that is no
    // promotion letter reads as the queen it promotes to.
    EXPECT_EQ(board::move_to_san(start, "e2e5", Language::English), "e5");
    // Promotion letters count only in lower case, so "R" is treated like "x" and gives a queen,
    // not a rook.
    for (const char* uci : { "e7e8x", "e7e8R" })
        EXPECT_EQ(
            board::move_to_san(position("8/4P3/8/8/8/8/k7/4K3 w - - 0 1"), uci, Language::English),
            "e8=Q");
}

TEST(MoveText, PromotionFromUci)
{
    using chess::PieceType;
    // Four characters mean that there is no promotion at all, which is kept apart from an unknown
    // fifth letter, which gives a queen.
    EXPECT_EQ(board::promotion_from_uci("e7e8"), std::nullopt);
    EXPECT_EQ(board::promotion_from_uci("e7e8r"), PieceType::Rook);
    EXPECT_EQ(board::promotion_from_uci("e7e8n"), PieceType::Knight);
    EXPECT_EQ(board::promotion_from_uci("e7e8b"), PieceType::Bishop);
    EXPECT_EQ(board::promotion_from_uci("e7e8R"), PieceType::Queen);
    EXPECT_EQ(board::promotion_from_uci("e7e8x"), PieceType::Queen);
}

TEST(MoveText, MoveToUciAddsTheChosenPromotionOnlyOnTheFarRank)
{
    // A pawn of each side stands one step from its last rank, so both directions can be tried on
    // one board. White is to move, yet Black's pawn gets its letter too, so the side to move plays
    // no part.
    chess::Position board = position("4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1");
    auto square
        = [](const char* name) { return static_cast<std::uint8_t>(*chess::parse_square(name)); };
    // The choice is a number: 1 is a knight, 2 a bishop and 3 a rook, while 0 and the out-of-range
    // 9 below give a queen. The last "b" in "b7b8b" is the bishop, not a file.
    EXPECT_EQ(board::move_to_uci(board, 2, square("b7"), square("b8")), "b7b8b");
    EXPECT_EQ(board::move_to_uci(board, 1, square("b7"), square("b8")), "b7b8n");
    EXPECT_EQ(board::move_to_uci(board, 3, square("b7"), square("b8")), "b7b8r");
    // A pawn that does not reach the far rank gets no letter, nor does the king's move on the next
    // line, whatever the choice.
    EXPECT_EQ(board::move_to_uci(board, 2, square("b7"), square("c6")), "b7c6");
    EXPECT_EQ(board::move_to_uci(board, 2, square("e1"), square("e2")), "e1e2");
    EXPECT_EQ(board::move_to_uci(board, 0, square("g2"), square("g1")), "g2g1q");
    EXPECT_EQ(board::move_to_uci(board, 9, square("g2"), square("g1")), "g2g1q");
}

TEST(MoveText, FixFenEnPassantNamesTheSquareBehindThePawn)
{
    // Some FEN text names the square the pawn landed on, while the standard names the one it
    // passed over. Rank 4 becomes 3 and rank 5 becomes 6, so e4 turns into e3 and d5 into d6.
    EXPECT_EQ(
        board::fix_fen_en_passant("rnbqkbnr/pppp1ppp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 3"),
        "rnbqkbnr/pppp1ppp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3");
    EXPECT_EQ(board::fix_fen_en_passant("8/8/8/3pP3/8/8/8/4K2k w - d5 0 2"),
        "8/8/8/3pP3/8/8/8/4K2k w - d6 0 2");
    // Our own FEN writer already names the square behind: it must stay.
    EXPECT_EQ(board::fix_fen_en_passant("8/8/8/3pP3/8/8/8/4K2k w - d6 0 2"),
        "8/8/8/3pP3/8/8/8/4K2k w - d6 0 2");
    // Rank 3 is already the square behind the pawn, as rank 6 is above, so running the repair on a
    // correct FEN changes nothing.
    EXPECT_EQ(board::fix_fen_en_passant("8/8/8/8/4P3/8/8/4K2k b - e3 0 1"),
        "8/8/8/8/4P3/8/8/4K2k b - e3 0 1");
    // Runs of blanks, tabs and line ends shrink to single blanks and the ends are trimmed. A "-"
    // in the en passant field is left as it is.
    EXPECT_EQ(board::fix_fen_en_passant("  8/8/8/8/8/8/8/4K2k   w\t- -  0 1\n"),
        "8/8/8/8/8/8/8/4K2k w - - 0 1");
}
