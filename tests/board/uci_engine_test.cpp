/*
 * Checks how lines of a UCI engine's output change the collected result of a search cycle: the
 * evaluation, the best move and a numbered list of lines. A table drives most of it, each row
 * being parsed into a fresh result; a separate test feeds several lines into one result to show
 * what later ones replace. Scores arrive from the side to move's view in hundredths of a pawn and
 * come out from White's view in pawns. The last test covers the helpers for command text and the
 * side to move.
 */
#include "board/uci_engine.h"

#include <gtest/gtest.h>

namespace {

using board::EngineOutput;

struct LineCase {
    const char* name;
    const char* line;
    // Turns the sign of the score: cp 29 becomes -0.29 and cp -1 becomes 0.01, while cp 0 prints
    // as "-0.00". Mate 0 runs the other way, because the side to move is the one mated: "Mate in
    // -0" with White to move, "Mate in 0" with Black.
    bool black_to_play;
    std::optional<std::string> evaluation;
    std::optional<std::string> best_move;
    std::vector<std::string> lines; // the whole list after the line, starting from three empty
};

// Has to stand above the table: objects in one source file are initialised in order, and the rows
// copy this string.
const std::string none;

// Lines as Debian's stockfish prints them, then the lines a bad engine might print.
const LineCase line_cases[] = {
    { "stockfish main line",
        "info depth 8 seldepth 10 multipv 1 score cp 34 nodes 22464 nps 660705 "
        "hashfull 6 tbhits 0 time 34 pv e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4",
        false, "0.34", "e2e4", { "0.34 | e2e4 c7c5 g1f3 b8c6 d2d4 c5d4", none, none } },
    { "second line changes only its entry",
        "info depth 8 seldepth 10 multipv 2 score cp 21 nodes "
        "22464 nps 660705 hashfull 6 tbhits 0 time 34 pv d2d4 g8f6 c2c4",
        false, std::nullopt, std::nullopt, { none, "0.21 | d2d4 g8f6 c2c4", none } },
    { "black to move turns the sign",
        "info depth 8 seldepth 10 multipv 1 score cp 29 nodes 16572 "
        "pv d7d5 e4d5",
        true, "-0.29", "d7d5", { "-0.29 | d7d5 e4d5", none, none } },
    { "black to move, a negative score", "info depth 8 multipv 3 score cp -1 pv f8c5 f3e5", true,
        std::nullopt, std::nullopt, { none, none, "0.01 | f8c5 f3e5" } },
    { "black to move, cp 0", "info depth 3 multipv 1 score cp 0 pv a7a6", true, "-0.00", "a7a6",
        { "-0.00 | a7a6", none, none } },
    { "mate for white", "info depth 8 seldepth 2 multipv 1 score mate 1 nodes 15065 pv d1d8", false,
        "Mate in 1", "d1d8", { "M1 | d1d8", none, none } },
    { "mate for the side to move, black", "info depth 5 multipv 1 score mate 1 pv d8d1", true,
        "Mate in -1", "d8d1", { "M-1 | d8d1", none, none } },
    { "white to move is mated", "info depth 0 score mate 0", false, "Mate in -0", std::nullopt,
        { none, none, none } },
    { "black to move is mated", "info depth 0 score mate 0", true, "Mate in 0", std::nullopt,
        { none, none, none } },
    { "stalemate", "info depth 0 score cp 0", false, "0.00", std::nullopt, { none, none, none } },
    { "no move in a final position", "bestmove (none)", false, std::nullopt, std::nullopt,
        { none, none, none } },
    { "bestmove with ponder", "bestmove e2e4 ponder e7e5", false, std::nullopt, std::nullopt,
        { none, none, none } },
    { "only the first score, multipv and pv count",
        "info depth 20 seldepth 28 multipv 2 score cp -15 upperbound nodes 123456 nps 900000 "
        "time 137 pv g1f3 d7d5",
        false, std::nullopt, std::nullopt, { none, "-0.15 | g1f3 d7d5", none } },
    { "a fifth line extends the list", "info depth 9 multipv 5 score cp 10 pv a2a3", false,
        std::nullopt, std::nullopt, { none, none, none, none, "0.10 | a2a3" } },
    { "multipv 01 is line 1 but not the main evaluation",
        "info depth 9 multipv 01 score cp 10 pv a2a3", false, std::nullopt, "a2a3",
        { "0.10 | a2a3", none, none } },
    { "multipv +1", "info multipv +1 score cp 10 pv a2a3", false, std::nullopt, "a2a3",
        { "0.10 | a2a3", none, none } },
    { "multipv at the end of the line", "info score cp 10 pv a2a3 multipv", false, "0.10", "a2a3",
        { "0.10 | a2a3 multipv", none, none } },
    { "a score without pv", "info depth 9 score cp -120 nodes 5", false, "-1.20", std::nullopt,
        { none, none, none } },
    { "a score that is no number", "info depth 9 multipv 1 score cp x pv e2e4", false, std::nullopt,
        "e2e4", { " | e2e4", none, none } },
    { "pv before the score is not the pv", "info pv e2e4 score cp 5 nodes 1", false, "0.05",
        std::nullopt, { none, none, none } },
    { "pv with nothing after it", "info score cp 5 pv", false, "0.05", std::nullopt,
        { none, none, none } },
    { "a fractional score", "info score cp 12.6 pv e2e4", false, "0.13", "e2e4",
        { "0.13 | e2e4", none, none } },
    // Malformed lines give nothing and read nothing past their end.
    { "score as the last word", "info depth 3 score", false, std::nullopt, std::nullopt,
        { none, none, none } },
    { "score with one word after it", "info depth 3 score cp", false, std::nullopt, std::nullopt,
        { none, none, none } },
    { "multipv 0", "info multipv 0 score cp 5 pv e2e4", false, std::nullopt, std::nullopt,
        { none, none, none } },
    { "a huge line number", "info multipv 99999999999 score cp 5 pv e2e4", false, std::nullopt,
        std::nullopt, { none, none, none } },
    { "a line number past 64 bits counts as 1",
        "info multipv 99999999999999999999999 score cp 5 pv e2e4", false, std::nullopt, "e2e4",
        { "0.05 | e2e4", none, none } },
    { "nan is no score", "info score cp nan pv e2e4", false, std::nullopt, "e2e4",
        { " | e2e4", none, none } },
    { "an empty line", "", false, std::nullopt, std::nullopt, { none, none, none } },
};

// The instantiation prefix makes this suite EngineLines/ParseLine. Without it the plain
// TEST(ParseLine, ...) below would share its name with a different fixture class, which googletest
// rejects.
class ParseLine : public testing::TestWithParam<LineCase> { };

TEST_P(ParseLine, GivesItsEvaluationMoveAndLine)
{
    const LineCase& c = GetParam();
    EngineOutput cycle { std::nullopt, std::nullopt, { none, none, none } };
    board::parse_engine_line(c.line, c.black_to_play, cycle);
    EXPECT_EQ(cycle.evaluation, c.evaluation);
    EXPECT_EQ(cycle.best_move, c.best_move);
    EXPECT_EQ(cycle.lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(EngineLines, ParseLine, testing::ValuesIn(line_cases),
    [](const testing::TestParamInfo<LineCase>& info) {
        // googletest allows only letters, digits and underscores here: "black to move, cp 0"
        // becomes black_to_move__cp_0. The results must be unique, so two rows may not differ in
        // punctuation alone.
        std::string name;
        // The cast below is needed because isalnum is undefined for negative char values other
        // than EOF.
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ParseLine, KeepsSixMovesAndLetsLaterLinesOfTheCycleReplace)
{
    EngineOutput cycle { std::nullopt, std::nullopt, { none, none, none } };
    // Seven moves go in and the last, b5a4, is cut.
    board::parse_engine_line(
        "info depth 18 multipv 1 score cp 35 nodes 1000 pv e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4",
        false, cycle);
    EXPECT_EQ(cycle.lines[0], "0.35 | e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
    // A mate score takes over from a centipawn score in the same cycle, and the evaluation, move
    // and list entry change together.
    board::parse_engine_line("info depth 19 multipv 1 score mate 3 pv d2d4", false, cycle);
    EXPECT_EQ(cycle.evaluation, "Mate in 3");
    EXPECT_EQ(cycle.best_move, "d2d4");
    EXPECT_EQ(cycle.lines[0], "M3 | d2d4");
    // A lower line number never shortens the list.
    board::parse_engine_line("info multipv 5 score cp 1 pv a2a3", false, cycle);
    board::parse_engine_line("info multipv 2 score cp 1 pv a2a3", false, cycle);
    EXPECT_EQ(cycle.lines.size(), 5u);
}

TEST(CommandText, NeverSpansLinesAndFindsTheSideToMove)
{
    // An engine reads one command per line, so a break inside a setting would start a second
    // command, here a setoption. The newline and the carriage return each become one space, hence
    // the trailing one.
    EXPECT_EQ(board::one_line("depth 5\nsetoption name Debug Log File value /tmp/x\r"),
        "depth 5 setoption name Debug Log File value /tmp/x ");
    EXPECT_EQ(board::one_line("depth 40"), "depth 40");
    EXPECT_TRUE(board::black_to_play("8/8/8/8/8/8/8/K6k b - - 0 1"));
    EXPECT_FALSE(board::black_to_play("8/8/8/8/8/8/8/K6k w - - 0 1"));
    // Text without a side field counts as not Black to move.
    EXPECT_FALSE(board::black_to_play("stop"));
}

}
