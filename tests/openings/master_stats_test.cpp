#include "openings/master_stats.h"

#include <gtest/gtest.h>
#include "board/game_record.h"
#include "board_road.h"
#include "chess/fen.h"
#include "openings/opening_names.h"

namespace {
using namespace openings_test;
using board::PlayMode;
using Message = app::Message;
using Row = openings::MasterMoveRow;

std::string pgn_game(const std::string& white, const std::string& result, const std::string& moves,
    const std::string& date = "2001.01.01")
{
    return "[White \"" + white + "\"]\n[Black \"B\"]\n[Date \"" + date + "\"]\n[Result \"" + result
        + "\"]\n\n" + moves + " " + result + "\n\n";
}

// The library's statistics, with the explorer switched off.
struct LibraryStats : BoardRoad, ::testing::Test {
    LibraryStats()
    {
        state.master_moves_enabled = false;
        mode(PlayMode::Classroom);
    }
};

TEST_F(LibraryStats, CountsResultsOrderAndGameRowsAtTheStart)
{
    library(pgn_game("W1", "1-0", "1. e4 e5") + pgn_game("W2", "1/2-1/2", "1. e4 c5")
        + pgn_game("W3", "0-1", "1. d4 d5") + pgn_game("W4", "*", "1. e4 e6"));
    EXPECT_EQ(state.master_move_rows,
        (std::vector<Row> { { "e4", 3, "W:33% D:33% L:0%" }, { "d4", 1, "W:0% D:0% L:100%" } }));
    EXPECT_EQ(state.master_moves_summary, "e4 (3), d4 (1)");
    EXPECT_EQ(state.master_top_move, "e4");
    EXPECT_EQ(state.trainer_reply, "e4");
    EXPECT_EQ(state.master_arrows,
        (std::vector<app::SquarePair> { { sq("e2"), sq("e4") }, { sq("d2"), sq("d4") } }));
    ASSERT_EQ(state.master_game_rows.size(), 4u);
    EXPECT_EQ(state.master_game_rows[0], (openings::MasterGameRow { "W1 vs B (1-0) [2001]", 0 }));
    EXPECT_EQ(state.master_game_rows[3].value, 3u); // library order, not the rows' order
}

TEST_F(LibraryStats, MoveAfterTheFirstVisitOfThePosition)
{
    library(pgn_game("Twice", "1-0", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 d5")
        + pgn_game("Ends", "0-1", "1. Nf3") + pgn_game("Other", "1-0", "1. e4 e5")
        + pgn_game("Again", "1/2-1/2", "1. Nf3 Nf6"));
    click("g1", "f3");
    // The game that ends here and the one that never comes by give nothing.
    EXPECT_EQ(state.master_move_rows, (std::vector<Row> { { "Nf6", 2, "W:50% D:50% L:0%" } }));
    EXPECT_EQ(state.master_arrows, (std::vector<app::SquarePair> { { sq("g8"), sq("f6") } }));
    ASSERT_EQ(state.master_game_rows.size(), 2u);
    EXPECT_EQ(state.master_game_rows[1].value, 3u);

    // No game goes on from here: the emptied display stays empty.
    click("b8", "c6");
    EXPECT_TRUE(state.master_move_rows.empty());
    EXPECT_TRUE(state.master_arrows.empty());
    EXPECT_EQ(state.trainer_reply, "");
}

TEST_F(LibraryStats, AtMostThirtyDistinctGameRowsAndATieAtTheTop)
{
    std::string pgn;
    for (int i = 0; i < 40; ++i)
        pgn += pgn_game("P" + std::to_string(i), "1-0", i % 2 ? "1. e4" : "1. d4");
    pgn += pgn_game("P0", "1-0", "1. c4"); // the text of the first game's row
    library(pgn);
    ASSERT_EQ(state.master_game_rows.size(), 30u);
    EXPECT_EQ(state.master_game_rows.back().value, 29u);
    ASSERT_EQ(state.master_move_rows.size(), 3u);
    EXPECT_EQ(state.master_move_rows[2], (Row { "c4", 1, "W:100% D:0% L:0%" }));
    // Tied at 20 games each: either may come first.
    EXPECT_EQ(state.master_move_rows[0].games, 20u);
    EXPECT_EQ(state.master_move_rows[1].games, 20u);
    EXPECT_EQ(state.trainer_reply, state.master_move_rows[0].move);
    EXPECT_NE(state.master_move_rows[0].move, state.master_move_rows[1].move);
}

// On a set-up position with no moves every game gives its first move; those that do not read
// there get no arrow.
TEST_F(LibraryStats, SetUpPositionTakesEachGamesFirstMove)
{
    library(pgn_game("A", "1-0", "1. e4") + pgn_game("B", "0-1", "1. d4"));
    board::reset_game(state, *chess::parse_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
    openings::update_opening_name(state);
    EXPECT_EQ(state.master_move_rows.size(), 2u);
    EXPECT_EQ(state.master_arrows, (std::vector<app::SquarePair> { { sq("e2"), sq("e4") } }));
}

// The display of the previous position is cleared on every move; in Puzzle mode the top move
// and the Training reply stay, and with the explorer on nothing is recomputed.
TEST_F(LibraryStats, ClearedOnEveryMoveAndPuzzleModeStopsEarly)
{
    library(pgn_game("A", "1-0", "1. e4 e5"));
    ASSERT_EQ(state.trainer_reply, "e4");
    mode(PlayMode::Puzzle);
    EXPECT_TRUE(state.master_move_rows.empty());
    EXPECT_TRUE(state.master_moves_summary.empty());
    EXPECT_TRUE(state.master_game_rows.empty());
    EXPECT_EQ(state.master_top_move, "e4");
    EXPECT_EQ(state.trainer_reply, "e4");

    state.master_moves_enabled = true;
    mode(PlayMode::Classroom);
    EXPECT_TRUE(state.master_move_rows.empty());
    EXPECT_EQ(state.master_top_move, "");
    EXPECT_EQ(state.trainer_reply, "");

    state.master_moves_enabled = false;
    send(Message::GamesLoaded {});
    EXPECT_TRUE(state.master_move_rows.empty());
    EXPECT_TRUE(state.master_arrows.empty());
}

// Training against the library: its moves are accepted, castling by dropping the king on its
// rook included, and its most played reply comes back.
TEST_F(LibraryStats, TrainingPlaysAgainstTheLibrary)
{
    mode(PlayMode::Training);
    side(views::SideOption::White);
    library(pgn_game("A", "1-0", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6")
        + pgn_game("B", "1-0", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O d6")
        + pgn_game("C", "0-1", "1. e4 c5"));
    for (auto [from, to] : { std::pair { "e2", "e4" }, { "g1", "f3" }, { "f1", "c4" } }) {
        click(from, to);
        EXPECT_EQ(state.status, "Correct!") << from;
    }
    EXPECT_EQ(state.english_san_moves,
        (std::vector<std::string> { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5" }));
    click("e1", "h1");
    EXPECT_EQ(state.status, "Correct!");
    ASSERT_EQ(state.english_san_moves.size(), 8u);
    EXPECT_EQ(state.english_san_moves[6], "0-0"); // the board's own castling text
    EXPECT_TRUE(state.english_san_moves[7] == "Nf6" || state.english_san_moves[7] == "d6");

    // Off the library's track: refused.
    click("a2", "a3");
    EXPECT_EQ(state.status, "Move not in PGN database!");
    EXPECT_EQ(state.english_san_moves.size(), 8u);
}

// A library loaded before Training is chosen answers the first move: switching the mode clears
// the previous position's arrows and must not leave the library's moves without them.
TEST_F(LibraryStats, TrainingChosenAfterTheLibraryAcceptsItsFirstMove)
{
    library(pgn_game("A", "1-0", "1. e4 e5 2. Nf3 Nc6") + pgn_game("B", "0-1", "1. d4 d5"));
    mode(PlayMode::Training);
    side(views::SideOption::White);
    click("e2", "e4");
    EXPECT_EQ(state.status, "Correct!");
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4", "e5" }));
}

}
