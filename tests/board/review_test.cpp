/*
 * Tests how engine scores become a label for each move and an accuracy for each side, first from
 * fixed numbers and then with engine processes. A score is in pawns from the view of the side to
 * move, so the loss of a move is the score before it plus the score after it. Engine output is
 * read by review_score, positions are turned into a summary by review_positions, and review_game
 * delivers such a summary as a message. A list of n positions gives n - 1 labels.
 */
#include "board/review.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "model/message.h"

namespace {

using board::ScoredPosition;
namespace move_class = board::move_class;

// The cases sit on both sides of the limits: above 3.0 is a blunder, while exactly 3.0 is still a
// mistake, and 0.5 and 0.2 likewise belong to the milder class. A negative loss means the position
// turned out better than its score before the move; -0.5 is still a best move and -0.8 is
// excellent.
TEST(Review, ClassesEachMoveByTheEvaluationItLoses)
{
    struct Case {
        float loss;
        std::string_view label;
    };
    const Case cases[] = {
        { 3.01F, move_class::blunder },
        { 3.0F, move_class::mistake },
        { 2.8F, move_class::mistake }, // 30 cp, then the opponent's 250 cp
        { 1.5F, move_class::inaccuracy },
        { 0.51F, move_class::inaccuracy },
        { 0.5F, move_class::good },
        { 0.21F, move_class::good },
        { 0.2F, move_class::best },
        { 0.0F, move_class::best },
        { -0.5F, move_class::best },
        { -0.8F, move_class::excellent },
        { -20.0F, move_class::excellent },
    };
    for (const Case& c : cases)
        EXPECT_EQ(board::classify_move(c.loss), c.label) << c.loss;
}

TEST(Review, WeighsTheClassesIntoAnAccuracy)
{
    board::SideReview side;
    side.best = 3;
    side.excellent = 1;
    side.good = 1;
    side.blunders = 1;
    // The results fit weights of 100 for best and excellent, 70 for good, 50 for an inaccuracy, 0
    // for a mistake and -10 for a blunder, averaged over the moves: (300 + 100 + 70 - 10) / 6 =
    // 76.67.
    EXPECT_NEAR(board::side_accuracy(side), 76.67F, 0.01F);
    // A side without moves gets full accuracy, as there is no count to divide by.
    EXPECT_EQ(board::side_accuracy({}), 100.0F);
    board::SideReview poor;
    poor.mistakes = 2;
    poor.blunders = 1;
    // Two mistakes and a blunder would average below zero with those weights, so the result is
    // held at 0.
    EXPECT_EQ(board::side_accuracy(poor), 0.0F);
    board::SideReview inexact;
    inexact.inaccuracies = 1;
    inexact.best = 1;
    EXPECT_FLOAT_EQ(board::side_accuracy(inexact), 75.0F);
}

TEST(Review, LabelsAGameFromFixedScores)
{
    // Scores from the side to move's point of view, White to move first.
    const std::vector<ScoredPosition> game {
        { 0.3F, false }, // 1. loses 0.3 + 2.5: a mistake
        { 2.5F, true }, // 1... leaves White 6.0: a blunder
        { 6.0F, false }, // 2. keeps all of it: the best move
        { -6.0F, true }, // 2... leaves White only 5.2: better than expected
        { 5.2F, false },
    };
    // Labels are keyed by the index of the move from 0, with even keys for White in this game. The
    // losses are 0.3 + 2.5 = 2.8, 2.5 + 6.0 = 8.5, 6.0 - 6.0 = 0 and -6.0 + 5.2 = -0.8.
    board::ReviewSummary summary = board::summarise_review(game);
    EXPECT_EQ(summary.move_labels,
        (std::map<std::uint64_t, std::string> {
            { 0, "Mistake" }, { 1, "Blunder" }, { 2, "Best Move" }, { 3, "Excellent" } }));
    EXPECT_EQ(summary.white.mistakes, 1u);
    EXPECT_EQ(summary.white.best, 1u);
    EXPECT_EQ(summary.black.blunders, 1u);
    EXPECT_EQ(summary.black.excellent, 1u);
    EXPECT_FLOAT_EQ(summary.white.accuracy, 50.0F);
    EXPECT_FLOAT_EQ(summary.black.accuracy, 45.0F);
}

// The flag of the position before a move, true for Black to move, decides which side it counts
// for. The parity of the index would be wrong for a game that starts with Black.
TEST(Review, CountsEachMoveForTheSideThatMadeIt)
{
    // One move of a game: one label, White's; Black has no moves and full accuracy.
    const ScoredPosition one_move[] = { { 0.2F, false }, { -0.1F, true } };
    board::ReviewSummary short_game = board::summarise_review(one_move);
    EXPECT_EQ(short_game.move_labels.size(), 1u);
    EXPECT_EQ(short_game.move_labels.at(0), "Best Move");
    EXPECT_EQ(short_game.white.best, 1u);
    EXPECT_EQ(short_game.black.accuracy, 100.0F);

    // From a set-up position with Black to move, the first move is Black's. The mate: the
    // mated side's score is -10 after a +10 before, no loss.
    const ScoredPosition set_up[] = { { 10.0F, true }, { -10.0F, false } };
    board::ReviewSummary mate = board::summarise_review(set_up);
    EXPECT_EQ(mate.move_labels.at(0), "Best Move");
    EXPECT_EQ(mate.black.best, 1u);
    EXPECT_EQ(mate.white.best, 0u);
    EXPECT_EQ(mate.white.accuracy, 100.0F);

    EXPECT_TRUE(board::summarise_review({}).move_labels.empty());
}

// Centipawns are divided by 100, so 35 becomes 0.35. A mate becomes 10 or -10 by its sign,
// whatever its distance, and "mate 0" counts as -10. Lines without a usable number give no score,
// which must stay distinct from a real score of 0.
TEST(Review, ReadsTheScoreOfAnInfoDepthLine)
{
    struct Case {
        const char* line;
        std::optional<float> score;
    };
    const Case cases[] = {
        { "info depth 14 seldepth 18 multipv 1 score cp 35 nodes 1 pv e2e4", 0.35F },
        { "info depth 12 score cp -120 upperbound nodes 5", -1.2F },
        { "info depth 8 seldepth 2 multipv 1 score mate 1 nodes 15065 pv d1d8", 10.0F },
        { "info depth 9 score mate -2 pv e1e2", -10.0F },
        { "info depth 0 score mate 0", -10.0F }, // the side to move is mated
        { "info depth 0 score cp 0", 0.0F }, // stalemate
        { "info depth 5 score cp", std::nullopt }, // nothing after "cp"
        { "info depth 5 score mate", std::nullopt },
        { "info depth 5 score cp abc", std::nullopt },
        { "info nodes 5 depth 3 score cp 10", std::nullopt }, // not "info depth"
        { "info string score cp 10", std::nullopt },
        { "info depth", std::nullopt },
        { "bestmove e2e4 ponder e7e5", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<float> score = board::review_score(c.line);
        // Stops the test on a mismatch, so the values are compared only when both sides agree that
        // there is a score.
        ASSERT_EQ(score.has_value(), c.score.has_value());
        if (score) {
            EXPECT_FLOAT_EQ(*score, *c.score);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Against engine processes.

std::string fake_engine(const std::string& mode)
{
    // One folder per test process, as tests run in parallel and each engine keeps a log; it
    // goes when the process ends.
    struct Folder {
        std::filesystem::path path;
        ~Folder()
        {
            // The error code overload reports a failed removal without throwing, which matters in
            // a destructor that runs at process exit.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    // Static, so the folder is shared by all calls and removed once, after the last test that may
    // still read a log from it.
    static const Folder folder { std::filesystem::path(TNK_BINARY_DIR)
        / "tests/board/review_engines" / std::to_string(getpid()) };
    std::filesystem::create_directories(folder.path);
    auto link = folder.path / ("engine-" + mode);
    // Creating a symlink fails if the name exists, and several tests ask for the same mode.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(FAKE_UCI_ENGINE, link);
    return link.string();
}

const std::vector<std::string> two_positions {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
};

// Besides the label, this checks the exact commands the engine received: one handshake serves both
// positions, and each position is followed by its own search. Both scores are +10, so the loss is
// 10 + 10 = 20, far above the blunder limit.
TEST(ReviewEngine, WritesThePositionsAndReadsTheLastScore)
{
    std::string path = fake_engine("normal");
    // The scripted engine ends every search with a mate score for its third line.
    auto summary = board::review_positions(path, two_positions, 14);
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(summary->move_labels.at(0), "Blunder"); // +10 then +10 for the opponent

    std::ifstream log(path + ".log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    lines.erase(lines.begin()); // its pid
    EXPECT_EQ(lines,
        (std::vector<std::string> { "uci", "isready", "position fen " + two_positions[0],
            "go depth 14", "position fen " + two_positions[1], "go depth 14" }));
}

// Any engine failure must give an error with its reason and no partial summary. The cases follow
// the order of a session: starting the program, the handshake, the first search, and the wait for
// its best move.
TEST(ReviewEngine, FailsInsteadOfInventingLabels)
{
    // Short waits let the silent engine run into its time limit quickly.
    const board::ReviewLimits short_limits { std::chrono::milliseconds(2000),
        std::chrono::milliseconds(300) };
    const std::pair<std::string, std::string> cases[] = {
        { "/nonexistent/engine", "could not be started" },
        { fake_engine("early_exit"), "ended before its \"readyok\"" },
        { fake_engine("late_exit"),
            "position 1 of 2: the engine ended" }, // dies at its first search
        { fake_engine("silent"), "position 1 of 2: the engine gave no best move in time" },
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        auto summary = board::review_positions(path, two_positions, 14, short_limits);
        ASSERT_FALSE(summary);
        EXPECT_NE(summary.error().message.find(reason), std::string::npos)
            << summary.error().message;
    }
}

TEST(ReviewEngine, ReviewsAShortGameWithStockfish)
{
    const char* stockfish = "/usr/games/stockfish";
    if (!std::filesystem::exists(stockfish))
        GTEST_SKIP() << "stockfish is not installed";
    // 1. f3 e5 2. g4 Qh4#
    const std::vector<std::string> game {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b KQkq - 0 1",
        "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2",
        "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2",
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    };
    // Five positions give four moves, at indexes 0 to 3. White made 0 and 2, Black 1 and 3, so the
    // six classes of each side must add up to 2.
    auto summary = board::review_positions(stockfish, game, board::review_depth);
    ASSERT_TRUE(summary) << summary.error().message;
    ASSERT_EQ(summary->move_labels.size(), 4u);
    EXPECT_EQ(summary->move_labels.at(2), "Blunder"); // 2. g4 allows the mate
    EXPECT_EQ(summary->move_labels.at(3), "Best Move"); // the mate itself
    for (const board::SideReview* side : { &summary->white, &summary->black }) {
        EXPECT_EQ(side->best + side->excellent + side->good + side->inaccuracies + side->mistakes
                + side->blunders,
            2u);
        EXPECT_GE(side->accuracy, 0.0F);
        EXPECT_LE(side->accuracy, 100.0F);
    }
    EXPECT_GE(summary->white.blunders, 1u);
    // At least one of White's two moves is a blunder, so even a best move beside it cannot lift
    // the average above 50.
    EXPECT_LE(summary->white.accuracy, 50.0F);
    EXPECT_GE(summary->black.best, 1u);
}

TEST(ReviewEngine, DeliversItsResultAsOneMessage)
{
    // Runs the job on the test's own thread in place of the program's runtime. The lambda returns
    // a value, which rules out the ASSERT macros, so at() and std::get throw if the task has
    // another shape.
    auto finished = [](std::string path) {
        auto parts = board::review_game(path, two_positions).take_parts();
        EXPECT_EQ(parts.size(), 1u);
        auto& job = std::get<runtime::Task<app::Message>::Job>(parts.at(0));
        std::optional<app::Message> message = job.run();
        EXPECT_TRUE(message);
        return std::get<app::Message::ReviewFinished>(message->kind);
    };
    EXPECT_EQ(finished(fake_engine("normal")).summary->move_labels.size(), 1u);
    // A failed review still sends its message, only with an empty summary, so the receiver always
    // learns that the review has ended.
    EXPECT_FALSE(finished("/nonexistent/engine").summary);
}

}
