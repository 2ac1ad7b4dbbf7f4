/*
 * Feeds PGN texts and files to the reader in namespace games and compares the games it returns
 * with expected moves, tags, notes and position hashes. The first tests pass text straight to
 * parse_pgn_games, while those built on PgnFileTest go through read_pgn_file, which returns tidied
 * text, or parse_pgn_file, which returns games. Expected hashes come from hash_after, which
 * replays the moves on a board of its own. Comments and variations are keyed by the zero-based
 * index of their half-move, so 0 is White's first move and 1 is Black's reply.
 */
#include "games/pgn_reading.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include "base/files.h"
#include "chess/position.h"
#include "chess/san.h"
#include "pgn/visitor.h"

namespace {
using games::PgnGame;
using Moves = std::vector<std::string>;
using Notes = std::map<std::uint64_t, std::string>;

const std::filesystem::path fixtures = std::filesystem::path(TNK_TEST_DIR) / "pgn";

std::string fixture_text(const char* name)
{
    return base::read_whole_file(fixtures / name).value();
}

// The key of the position after the moves, played from the start.
std::uint64_t hash_after(const Moves& moves)
{
    chess::Position position = chess::start_position();
    // SAN such as Nf3 names no start square, so a move can be parsed only against the position it
    // is played in. Each move is therefore made before the next one is parsed.
    for (const std::string& san : moves)
        chess::make_move(position, chess::parse_san(position, san).value());
    return games::position_hash(position);
}

// Builds count small games numbered from 1, so a test can tell from a number in the text where
// reading stopped. With first_tag "White" the games carry no Event tag, and line_end goes after
// every line, blank ones included.
std::string many_games(
    std::size_t count, const std::string& first_tag = "Event", const std::string& line_end = "\n")
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "[" + first_tag + " \"Game " + std::to_string(i + 1) + "\"]" + line_end
            + "[Result \"*\"]" + line_end + line_end + "1. e4 e5 *" + line_end + line_end;
    return text;
}

TEST(PgnReading, ReadsTheFixtureLibrary)
{
    auto games = games::parse_pgn_games(fixture_text("library.pgn"));
    // The set-up study and the game whose first move is garbled are left out.
    ASSERT_EQ(games.size(), 5u);

    const PgnGame& opera = games[0];
    EXPECT_EQ(opera.white, "Morphy, Paul (2690)");
    EXPECT_EQ(opera.black, "Duke Karl / Count Isouard");
    EXPECT_EQ(opera.result, "1-0");
    EXPECT_EQ(opera.year, "1858");
    // 33 half-moves are 17 by White and 16 by Black. An even index i is White's move number i / 2
    // + 1, so index 20 below is move 11 and index 22 is move 12.
    ASSERT_EQ(opera.moves.size(), 33u);
    EXPECT_EQ(opera.moves[20], "Bxb5"); // check mark removed
    EXPECT_EQ(opera.moves[22], "O-O-O");
    EXPECT_EQ(opera.moves.back(), "Rd8");
    ASSERT_EQ(opera.position_hashes.size(), 33u);
    // The hash at index i belongs to the position after moves[i]. The start position has no entry,
    // which is why both lists have 33 elements.
    EXPECT_EQ(opera.position_hashes.back(), hash_after(opera.moves));
    EXPECT_TRUE(opera.comments.empty());

    const PgnGame& club = games[1];
    EXPECT_EQ(club.white, "Alvarez, Ines"); // an empty Elo adds nothing
    EXPECT_EQ(club.black, "Brook, Tom (1875)");
    EXPECT_EQ(club.result, "0-1");
    EXPECT_EQ(club.year, "2023");
    EXPECT_EQ(
        club.moves, (Moves { "e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7" }));
    // The comment on the first move replaces the one before it, under the first move's index.
    EXPECT_EQ(club.comments, (Notes { { 0, "The most popular first move." } }));
    // The side line replaces 1... e5 and is written back with its own numbers.
    EXPECT_EQ(
        club.variations, (Notes { { 1, "1... c5 2. Nf3 d6 (2... Nc6) 3. d4 {Open Sicilian}" } }));

    const PgnGame& blitz = games[2];
    EXPECT_EQ(blitz.white, "Unknown (2100)");
    EXPECT_EQ(blitz.black, "Cole, Ann");
    EXPECT_EQ(blitz.year, "????");
    EXPECT_EQ(blitz.result, "1/2-1/2");
    // The replay stops at the illegal king move; later notes keep their places.
    EXPECT_EQ(blitz.moves, (Moves { "d4", "d5", "c4" }));
    // Index 3 is the illegal king move and index 4 the half-move after it. A key can thus lie past
    // the end of moves, here 4 against a size of 3, so check the range before using a key as an
    // index into moves.
    EXPECT_EQ(blitz.comments, (Notes { { 4, "never reached" } }));

    EXPECT_EQ(games[3].moves, (Moves { "e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7" }));
    // The promotion piece is part of the stored move, unlike the check mark that is dropped from
    // Bxb5.
    EXPECT_EQ(games[4].moves.back(), "bxa8=Q");
}

// One text and the single game it must give. A row that leaves out comments or variations expects
// none, because the members default to empty maps and are compared all the same.
struct TextCase {
    const char* name;
    const char* text;
    Moves moves;
    Notes comments = {};
    Notes variations = {};
};

TEST(PgnReading, MovetextCases)
{
    // In the row with the illegal second move, e4 has index 0, the impossible reply 1 and d4 index
    // 2. The replay ends after one move, yet the comment after d4 is still filed under 2.
    const TextCase cases[] = {
        { "no tags at all", "1. e4 e5", { "e4", "e5" } },
        { "full stops end words", "\n\n1.e4 e5 2.Nf3", { "e4", "e5", "Nf3" } },
        { "comment and variation", "1. e4 {best by test} e5 (1... c5 2. Nf3) 2. Nf3 1-0",
            { "e4", "e5", "Nf3" }, { { 0, "best by test" } }, { { 1, "1... c5 2. Nf3" } } },
        { "brackets inside a comment", "1. e4 {see (a)} e5", { "e4", "e5" }, { { 0, "see (a)" } } },
        { "castling with zeros", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 0-0",
            { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O", "Nf6", "d3", "O-O" } },
        { "marks and glyphs", "1. e4!? $1 e5 2. Nf3+?! Nc6", { "e4", "e5", "Nf3", "Nc6" } },
        { "annotated side line", "1. d4 d5 (1... Nf6! 2. c4 $14 {Indian}) 2. c4",
            { "d4", "d5", "c4" }, {}, { { 1, "1... Nf6! 2. c4 $14 {Indian}" } } },
        { "illegal second move", "1. e4 e4 2. d4 {late} d5", { "e4" }, { { 2, "late" } } },
        { "standard start as FEN",
            "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n\n1. c4",
            { "c4" } },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto games = games::parse_pgn_games(c.text);
        // A failed ASSERT leaves the test body, so the remaining rows are not run. It has to come
        // before games[0], which would read past the end of an empty vector.
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].moves, c.moves);
        EXPECT_EQ(games[0].position_hashes.size(), c.moves.size());
        EXPECT_EQ(games[0].comments, c.comments);
        EXPECT_EQ(games[0].variations, c.variations);
    }
}

TEST(PgnReading, ReadsAGluedResultSmallLetterCastlingAndCrLfCommentsAsMeant)
{
    // Both kinds of line end inside a comment must come out as one line feed: CR LF must not turn
    // into two, and a lone CR must not be lost.
    const TextCase cases[] = {
        { "result glued to the mating move", "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#1-0",
            { "e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7" } },
        { "castling in small letters", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. o-o Nf6",
            { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O", "Nf6" } },
        { "comment of a CR LF file", "1. e4 {first line\r\nsecond line} e5\r\n", { "e4", "e5" },
            { { 0, "first line\nsecond line" } } },
        { "comment of a CR file", "1. e4 {first line\rsecond line} e5\r", { "e4", "e5" },
            { { 0, "first line\nsecond line" } } },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto games = games::parse_pgn_games(c.text);
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].moves, c.moves);
        EXPECT_EQ(games[0].comments, c.comments);
    }
}

TEST(PgnReading, DefaultsAndLabels)
{
    auto bare = games::parse_pgn_games("\n\n1. e4 e5");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].white, "Unknown");
    EXPECT_EQ(bare[0].black, "Unknown");
    EXPECT_EQ(bare[0].result, "*");
    EXPECT_EQ(bare[0].year, "????");

    // WhiteElo stands between the two White tags, so the label can be put together only after the
    // whole header is read; joining at the Elo tag would give "Name (?)". The date "20" is too
    // short to hold a four-digit year and falls back to the question marks.
    auto tagged = games::parse_pgn_games(
        "[Event \"A\"]\n[White \"Name\"]\n[WhiteElo \"?\"]\n[White \"Later\"]\n"
        "[Date \"20\"]\n\n1. e4 *\n"
        "[Event \"B\"]\n\n1. d4 *\n");
    ASSERT_EQ(tagged.size(), 2u);
    EXPECT_EQ(tagged[0].white, "Later (?)"); // a later tag wins; any Elo value is folded in
    EXPECT_EQ(tagged[0].year, "????");
    EXPECT_EQ(tagged[1].white, "Unknown"); // nothing carries over to the next game
}

TEST(PgnReading, TextsWithoutGames)
{
    // A header with a result but no move is no game, and neither is one that starts from a
    // position other than the standard one, even though Kd3 is legal there.
    for (const char* text :
        { "", "   \n\n ", "[Event \"Empty\"]\n[Result \"*\"]\n\n*", "hello world",
            "[Event \"Set up\"]\n[FEN \"8/8/8/8/8/8/4K3/k7 w - - 0 1\"]\n\n1. Kd3 *" })
        EXPECT_TRUE(games::parse_pgn_games(text).empty()) << text;
}

TEST(PgnReading, AtMostThreeThousandGamesFromAText)
{
    auto games = games::parse_pgn_games(many_games(3500));
    ASSERT_EQ(games.size(), games::max_games_per_text);
    EXPECT_EQ(games.back().moves, (Moves { "e4", "e5" }));
}

TEST(PgnReading, HashesAreEqualForTranspositions)
{
    // Both orders reach the same board with Black to move. The second line differs from them by a
    // knight on c3 instead of f3.
    EXPECT_EQ(hash_after({ "Nf3", "Nf6", "g3" }), hash_after({ "g3", "Nf6", "Nf3" }));
    EXPECT_NE(hash_after({ "Nf3", "Nf6", "g3" }), hash_after({ "g3", "Nf6", "Nc3" }));
    // Back at the start: the move counters do not count.
    EXPECT_EQ(hash_after({}), hash_after({ "Nf3", "Nf6", "Ng1", "Ng8" }));
    EXPECT_NE(hash_after({ "Nf3", "Nf6", "Ng1" }), hash_after({ "Nf3", "Nf6", "Ng1", "Ng8" }));
}

class PgnFileTest : public ::testing::Test {
protected:
    // The test's name keeps the folders of different tests apart. This initializer runs while the
    // fixture object is built, when current_test_info() already points to the running test.
    std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("tnk_pgn_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const char* name, const std::string& bytes)
    {
        // Binary mode keeps CR and LF bytes as given on every platform. The unnamed stream is
        // destroyed at the end of the statement, which flushes and closes the file before its path
        // is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

TEST_F(PgnFileTest, MissingFileReadsEmpty)
{
    EXPECT_EQ(games::read_pgn_file(dir / "none.pgn"), "");
}

TEST_F(PgnFileTest, WindowsLineEndsBecomeLineFeeds)
{
    EXPECT_EQ(games::read_pgn_file(fixtures / "library_crlf.pgn"), fixture_text("library.pgn"));
    // A last line without its line end gets one.
    EXPECT_EQ(games::read_pgn_file(write("short.pgn", "1. e4 e5\r\n2. Nf3")), "1. e4 e5\n2. Nf3\n");
}

TEST_F(PgnFileTest, StopsBeforeThe2001stGame)
{
    // 2500 games are well past the cap for a file, and game 2001 must be missing altogether,
    // header included. Parsing the result then gives exactly max_games_per_file games.
    std::string text = games::read_pgn_file(write("big.pgn", many_games(2500)));
    EXPECT_NE(text.find("[Event \"Game 2000\"]"), std::string::npos);
    EXPECT_EQ(text.find("[Event \"Game 2001\"]"), std::string::npos);
    EXPECT_EQ(games::parse_pgn_games(text).size(), games::max_games_per_file);
}

TEST_F(PgnFileTest, LinesThatAreNotUtf8AreKept)
{
    auto games = games::parse_pgn_games(games::read_pgn_file(fixtures / "latin1.pgn"));
    ASSERT_EQ(games.size(), 1u);
    // The comment's line still gives its moves; the names keep their readable letters.
    EXPECT_EQ(games[0].moves, (Moves { "e4", "e5", "Nf3", "Nc6", "Bb5", "a6" }));
    // Each byte that is not valid UTF-8 is replaced by U+FFFD, the bytes EF BF BD. The hex escapes
    // end where they should because neither l nor r is a hex digit.
    EXPECT_EQ(games[0].white, "M\xEF\xBF\xBDller, J\xEF\xBF\xBDrgen");
}

TEST_F(PgnFileTest, TheGameCapHoldsWithoutEventTagsAndWithCrLineEnds)
{
    struct Case {
        const char* name;
        std::string first_tag;
        std::string line_end;
    };
    for (const Case& c : { Case { "no Event tags", "White", "\n" },
             Case { "CR line ends", "Event", "\r" }, Case { "CR LF line ends", "Site", "\r\n" } }) {
        SCOPED_TRACE(c.name);
        std::string text
            = games::read_pgn_file(write("big.pgn", many_games(2500, c.first_tag, c.line_end)));
        // The search is for the quoted value because the tag in front of it changes from case to
        // case. The closing quote makes the number match as a whole.
        EXPECT_NE(text.find("\"Game 2000\""), std::string::npos);
        EXPECT_EQ(text.find("\"Game 2001\""), std::string::npos);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(games::parse_pgn_games(text).size(), games::max_games_per_file);
    }
}

TEST_F(PgnFileTest, ALineLongerThan16MiBLeavesItsGameOutAndTheReadingGoesOn)
{
    // One byte over the limit before the moves around it are added, so the line is too long
    // whatever else it holds.
    const std::string too_long(pgn::max_line_bytes + 1, ' ');
    std::string text = games::read_pgn_file(write("long.pgn",
        "[White \"a\"]\n\n1. e4 *\n\n[White \"b\"]\n[Black \"c\"]\n\n1. d4" + too_long
            + "d5\n2. c4 *\n\n[White \"d\"]\n\n1. c4 *\n"));
    // Game b vanishes whole: its header came before the long line and "2. c4 *" after it, and
    // neither is left to attach itself to game a or d.
    EXPECT_EQ(text, "[White \"a\"]\n\n1. e4 *\n\n[White \"d\"]\n\n1. c4 *\n");

    // A file without a line feed is one such line: nothing of it is held.
    std::string one_line;
    // The loop ends with the first length above max_line_bytes, and no line feed is ever added.
    while (one_line.size() <= pgn::max_line_bytes)
        one_line += "[White \"x\"] 1. e4 e5 * ";
    EXPECT_EQ(games::read_pgn_file(write("one_line.pgn", one_line)), "");
    EXPECT_TRUE(games::parse_pgn_file(dir / "one_line.pgn").empty());
}

TEST_F(PgnFileTest, AWholeFileReadsAsItsTextUpToTheCapOfATextAndOnlyFromRegularFiles)
{
    auto path = write("many.pgn", many_games(3500, "Event", "\r\n"));
    auto games = games::parse_pgn_file(path);
    // parse_pgn_file is held to the cap for a text, 3000 games, and not to the lower cap of
    // read_pgn_file. The CR LF file must give the same games as the LF text, hashes and notes
    // included in the comparison of whole games.
    EXPECT_EQ(games, games::parse_pgn_games(many_games(3500)));
    EXPECT_EQ(games.size(), games::max_games_per_text);
    EXPECT_EQ(games::parse_pgn_file(fixtures / "library_crlf.pgn"),
        games::parse_pgn_games(fixture_text("library.pgn")));
    EXPECT_TRUE(games::parse_pgn_file(dir / "none.pgn").empty());
    EXPECT_TRUE(games::parse_pgn_file(dir).empty()); // a folder
    EXPECT_EQ(games::read_pgn_file(dir), "");
}

}
