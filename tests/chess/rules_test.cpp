/*
 * Checks the rules around the moves themselves: how a game ends, how the counters, castling rights
 * and en passant square change, and how moves are written in UCI. Positions come from FEN, moves
 * are played as UCI text through one helper, and the result is mostly compared as a whole FEN, so
 * an unexpected change in any field shows up. Repetition is judged from a list of keys that the
 * test itself keeps, one for each position reached.
 */
#include <cstdint>
#include <string_view>
#include <vector>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/polyglot.h"
#include "chess/uci.h"

namespace {

// On a bad FEN the failure is recorded and the starting position stands in, so the caller still
// has a valid position to go on with.
chess::Position position_of(std::string_view fen)
{
    auto position = chess::parse_fen(fen);
    EXPECT_TRUE(position) << fen << ": " << position.error().message;
    return position.value_or(chess::start_position());
}

// A failed ASSERT returns from this helper alone: the calling test runs on with the position
// unchanged, and its later checks may fail as a consequence.
void play(chess::Position& position, std::string_view uci)
{
    auto move = chess::parse_uci(position, uci);
    ASSERT_TRUE(move) << uci << ": " << move.error().message;
    chess::make_move(position, *move);
}

TEST(Rules, TellsCheckmateStalemateAndInsufficientMaterial)
{
    chess::Position mated
        = position_of("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_TRUE(mated.is_check());
    EXPECT_TRUE(chess::is_checkmate(mated));
    EXPECT_FALSE(chess::is_stalemate(mated));

    // The queen on f7 covers g7, g8 and h7 but does not attack h8, so Black has no move and is not
    // in check.
    chess::Position stalemate = position_of("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_TRUE(chess::is_stalemate(stalemate));
    EXPECT_FALSE(chess::is_checkmate(stalemate));
    EXPECT_FALSE(chess::is_checkmate(chess::start_position()));

    struct MaterialCase {
        std::string_view fen;
        bool insufficient;
    };
    constexpr MaterialCase cases[] = {
        { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true },
        { "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true },
        { "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", true },
        { "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true }, // both bishops on light squares
        { "4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", false }, // opposite colours can mate
        { "4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false },
        { "4kn2/8/8/8/8/8/8/4KB2 w - - 0 1", false },
        { "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false },
        { "4k3/8/8/8/8/8/8/4K2R w - - 0 1", false },
    };
    for (const MaterialCase& test : cases)
        EXPECT_EQ(chess::is_insufficient_material(position_of(test.fen)), test.insufficient)
            << test.fen;
}

TEST(Rules, CountsTheFiftyMovesAndRepetitions)
{
    // The knight and the king go out and back twice, so the starting position returns after four
    // and after eight half-moves.
    chess::Position position = position_of("4k3/8/8/8/8/8/8/4K1N1 w - - 98 80");
    std::vector<std::uint64_t> keys { chess::polyglot_key(position) };
    for (std::string_view uci :
        { "g1f3", "e8d8", "f3g1", "d8e8", "g1f3", "e8d8", "f3g1", "d8e8" }) {
        play(position, uci);
        keys.push_back(chess::polyglot_key(position));
        // The clock starts at 98: the first e8d8 brings it to 100, where the draw begins, and the
        // second to 104.
        if (uci == "e8d8") {
            EXPECT_TRUE(chess::is_fifty_move_draw(position));
        }
    }
    // The result counts earlier occurrences and leaves out the last one itself: the final key also
    // stands at indexes 0 and 4, which gives 2.
    EXPECT_EQ(chess::repetitions_of_last(keys), 2);
    // The move number rises after Black's moves, four times from 80; the clock rises with each of
    // the eight half-moves, from 98 to 106.
    EXPECT_EQ(position.fullmove_number(), 84);
    EXPECT_EQ(position.halfmove_clock(), 106);
    play(position, "e1e2");
    keys.push_back(chess::polyglot_key(position));
    EXPECT_EQ(chess::repetitions_of_last(keys), 0);
}

TEST(Rules, MovesUpdateRightsCountersAndEnPassant)
{
    // Taking a rook ends that side's castling; a rook leaving its corner ends its own.
    chess::Position position = position_of("r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 5 10");
    play(position, "g2a8");
    EXPECT_EQ(chess::to_fen(position), "B3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 10");
    position = position_of("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10");
    // One capture touches both sides: White loses K because the rook left h1, Black loses k
    // because its rook on h8 is gone.
    play(position, "h1h8");
    EXPECT_EQ(chess::to_fen(position), "r3k2R/8/8/8/8/8/8/R3K3 b Qq - 0 10");
    position = position_of("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 10");
    // Castling is neither a capture nor a pawn move, so the clock goes on from 5 to 6.
    play(position, "e8c8");
    EXPECT_EQ(chess::to_fen(position), "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 6 11");
    EXPECT_FALSE(chess::parse_uci(position, "e1c1")) << "the d8 rook guards d1";
    play(position, "e1g1");
    EXPECT_EQ(chess::to_fen(position), "2kr3r/8/8/8/8/8/8/R4RK1 b - - 7 11");

    position = position_of("4k3/8/8/8/2p5/8/3P4/4K3 w - - 3 30");
    play(position, "d2d4");
    EXPECT_EQ(chess::to_fen(position), "4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 30");
    // The captured pawn stands on d4, not on the target square d3, and must vanish from there.
    play(position, "c4d3");
    EXPECT_EQ(chess::to_fen(position), "4k3/8/8/8/8/3p4/8/4K3 w - - 0 31");
}

TEST(Uci, WritesAndReadsMoves)
{
    chess::Position position = position_of("r3k3/1P6/8/8/8/8/8/4K2R w Kq - 0 1");
    struct UciCase {
        std::string_view text;
        chess::Move move;
    };
    // Squares are numbered from a1 = 0 along the ranks, so b7 is 6 * 8 + 1 = 49 and a8 is 56.
    const UciCase cases[] = {
        { "e1g1", chess::Move(4, 6, chess::Move::Kind::Castling) },
        { "b7a8q", chess::Move::promotion(49, 56, chess::PieceType::Queen) },
        { "b7b8n", chess::Move::promotion(49, 57, chess::PieceType::Knight) },
        { "h1h7", chess::Move(7, 55) },
    };
    for (const UciCase& test : cases) {
        EXPECT_EQ(chess::to_uci(test.move), test.text);
        auto read = chess::parse_uci(position, test.text);
        ASSERT_TRUE(read) << test.text << ": " << read.error().message;
        EXPECT_EQ(*read, test.move);
    }
    EXPECT_EQ(chess::to_uci(chess::Move()), "0000");
    // The texts fail for different reasons: wrong length, squares off the board, a missing or
    // impossible promotion piece, and castling on a side where White has no right.
    for (std::string_view bad :
        { "", "e1", "e1g1qq", "i1g1", "e1g9", "b7b8", "b7b8k", "e1c1", "h1h8x" })
        EXPECT_FALSE(chess::parse_uci(position, bad)) << bad;
}

} // namespace
