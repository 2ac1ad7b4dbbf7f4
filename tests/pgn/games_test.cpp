/*
 * Feeds PGN text to the reader and checks the tags, moves, comments and results of the games it
 * returns. Trouble inside a game is recorded on that game, so reading goes on with the next one.
 * The same corpus serves three tests: read whole from memory, streamed from a file around an
 * oversized game, and damaged at random. Moves are compared as lines of UCI text.
 */
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include "base/files.h"
#include "chess/fen.h"
#include "chess/uci.h"
#include "pgn/games.h"
#include "pgn/visitor.h"

namespace {

std::string read_fixture(const char* name)
{
    // A missing fixture fails the test here and yields empty text, so the caller goes on to its
    // own checks.
    auto text = base::read_whole_file(std::string(TNK_TEST_DIR) + "/" + name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

std::string uci_line(const std::vector<chess::Move>& moves)
{
    std::string line;
    for (chess::Move move : moves) {
        if (!line.empty())
            line += ' ';
        line += chess::to_uci(move);
    }
    return line;
}

TEST(Games, ReadsACorpusAndReportsTheBrokenGame)
{
    std::vector<pgn::Game> games = pgn::read_games(read_fixture("corpus.pgn"));
    ASSERT_EQ(games.size(), 5u);

    const pgn::Game& opera = games[0];
    EXPECT_EQ(opera.tag("Event"), "Paris \"Opera\" Game");
    EXPECT_EQ(opera.tag("Black"), "Duke Karl \\ Count Isouard");
    EXPECT_EQ(opera.tag("Round"), std::nullopt);
    EXPECT_EQ(opera.tags.size(), 6u);
    EXPECT_EQ(opera.moves.size(), 33u);
    // Indexes count half-moves from 0, so 22 is White's 12th move.
    EXPECT_EQ(opera.sans[22], "O-O-O");
    EXPECT_EQ(opera.sans.back(), "Rd8#");
    EXPECT_EQ(uci_line({ opera.moves.begin(), opera.moves.begin() + 8 }),
        "e2e4 e7e5 g1f3 d7d6 d2d4 c8g4 d4e5 g4f3");
    EXPECT_EQ(opera.result, "1-0");
    EXPECT_FALSE(opera.replay_error);
    EXPECT_TRUE(opera.problems.empty());
    ASSERT_EQ(opera.comments.size(), 1u);
    EXPECT_EQ(
        opera.comments[0], (std::pair<int, std::string>(0, "A classic of quick development.")));

    const pgn::Game& broken = games[1];
    EXPECT_EQ(broken.number, 2);
    EXPECT_EQ(broken.tag("White"), "Broken, Game");
    // Moves before the illegal one are kept. Plies in messages count from 1, so six good moves put
    // the error at ply 7, White's fourth move.
    EXPECT_EQ(broken.moves.size(), 6u);
    ASSERT_TRUE(broken.replay_error);
    EXPECT_EQ(
        broken.replay_error->message, "game 2, ply 7: Nxe5 is not a legal move in this position");
    EXPECT_EQ(broken.replay_error->where, "line 13");
    EXPECT_EQ(broken.result, "*");

    const pgn::Game& study = games[2];
    EXPECT_EQ(chess::to_fen(study.start), "4k3/1P6/8/8/8/8/8/R3K2R w KQ - 0 1");
    // Castling appears as the king's own move, e1c1, and a promotion carries its piece letter,
    // b7b8q.
    EXPECT_EQ(uci_line(study.moves), "b7b8q e8d7 e1c1 d7e6 b8b6 e6f5 d1d5 f5e4 b6e3");
    EXPECT_FALSE(study.replay_error);

    const pgn::Game& fools_mate = games[3];
    EXPECT_EQ(fools_mate.tag("Event"), "Fool's mate");
    EXPECT_EQ(fools_mate.sans, (std::vector<std::string> { "f3", "e5", "g4", "Qh4#" }));
    EXPECT_EQ(fools_mate.comments.size(), 1u);
    EXPECT_EQ(fools_mate.result, "0-1");

    const pgn::Game& en_passant = games[4];
    // e5d6 captures en passant: the pawn taken stands on d5, not on the target square.
    EXPECT_EQ(uci_line(en_passant.moves), "e2e4 g8f6 e4e5 d7d5 e5d6 c7d6");
    EXPECT_EQ(en_passant.result, "1/2-1/2");
    // The broken game passes too, since an illegal move goes to replay_error and not to problems.
    // The message after << runs only on failure, so front() is not called on an empty list.
    for (const pgn::Game& game : games)
        EXPECT_TRUE(game.problems.empty()) << game.number << ": " << game.problems.front().text();
}

TEST(Games, ReadsAFileOneGameAtATimeAndListsTheGamesLeftOut)
{
    const std::string corpus = read_fixture("corpus.pgn");
    // One blank more than the limit makes the move line too long by itself. The corpus has five
    // games, so this is game 6, and ten of the eleven remain.
    const std::string text = corpus + "\n[Event \"long\"]\n\n1. e4 "
        + std::string(pgn::max_line_bytes + 1, ' ') + "\n*\n" + corpus;
    const auto path = std::filesystem::path(TNK_BINARY_DIR) / "games_test_file.pgn";
    std::ofstream(path, std::ios::binary) << text;

    std::vector<pgn::Game> games;
    // A skipped game does not count as failure: the call succeeds and returns the list of games
    // left out. An error is kept for cases such as the missing file below.
    auto skipped = pgn::for_each_game(path, [&](pgn::Game&& game) { games.push_back(game); });
    ASSERT_TRUE(skipped) << skipped.error().text();
    ASSERT_EQ(skipped->size(), 1u);
    EXPECT_TRUE((*skipped)[0].message.starts_with("game 6: line "));
    EXPECT_TRUE((*skipped)[0].message.ends_with(" is longer than 16 MiB: the game is skipped"));
    // Reduces each game to its number, line, moves, result and count of problems, so a mismatch
    // between the two readers prints readable text.
    auto summary = [](const std::vector<pgn::Game>& list) {
        std::vector<std::string> lines;
        for (const pgn::Game& game : list)
            lines.push_back(fmt::format("{} @{} {} {} {}", game.number, game.line,
                uci_line(game.moves), game.result, game.problems.size()));
        return lines;
    };
    EXPECT_EQ(summary(games), summary(pgn::read_games(text)));
    EXPECT_EQ(games.size(), 10u);
    // Removing the file also sets up the next check, which opens the same path and expects an
    // error.
    std::filesystem::remove(path);

    EXPECT_FALSE(pgn::for_each_game(path, [](pgn::Game&&) {}));
}

TEST(Games, StartsFromAPlayableFenTagOnly)
{
    // A board without kings cannot be played from. The game is still returned, with the error and
    // no moves.
    auto games = pgn::read_games("[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n");
    ASSERT_EQ(games.size(), 1u);
    ASSERT_TRUE(games[0].replay_error);
    EXPECT_NE(games[0].replay_error->message.find("game 1: the FEN tag"), std::string::npos);
    EXPECT_TRUE(games[0].moves.empty());
}

TEST(Games, KeepsTheResultTagWhenTheMovetextHasNone)
{
    // A tag after movetext starts a new game even without a result marker. The first game falls
    // back on its Result tag; the second has neither and gets "*".
    auto games = pgn::read_games("[Result \"0-1\"]\n1. d4 d5\n[Event \"Next\"]\n1. c4\n");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].result, "0-1");
    EXPECT_EQ(games[0].moves.size(), 2u);
    EXPECT_EQ(games[1].result, "*");
    EXPECT_EQ(games[1].tag("Event"), "Next");
}

TEST(Games, MangledTextNeverCrashesTheReader)
{
    const std::string corpus = read_fixture("corpus.pgn");
    // The fixed seed repeats the same edits on each run, so a failure can be reproduced.
    std::mt19937 random(11);
    std::size_t games = 0;
    for (int round = 0; round < 200; ++round) {
        std::string text = corpus;
        for (int edit = 0; edit < 20; ++edit) {
            // A round erases at most 20 * 8 = 160 bytes, so the corpus must be longer than that to
            // keep the divisor above zero.
            std::size_t at = random() % text.size();
            if (random() % 2)
                text[at] = static_cast<char>(random() % 256);
            else
                text.erase(at, 1 + random() % 8);
        }
        games
            += pgn::read_games(text).size(); // the sanitizer build turns any overrun into a failure
    }
    // Shows that the damaged texts still gave games, so the loop did not pass merely by reading
    // nothing.
    EXPECT_GT(games, 0u);
}

} // namespace
