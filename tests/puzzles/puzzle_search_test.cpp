/*
 * Runs the CSV puzzle search over small texts held in memory and, in the last test, over a file
 * through the task the application gets. Most tests join a header and records into one string,
 * scan it with a new CsvReader and compare the ids found, in file order, with those expected. The
 * tables of cases first settle which records can be read at all, then which readable records a
 * filter lets through.
 */
#include "puzzles/puzzle_search.h"

#include <fstream>
#include <limits>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {
const std::string header
    = "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,OpeningTags\n";
const std::string fen = "r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24";

// The values go in unquoted, so none may hold a comma, a quote or a line break. With no tags the
// record ends in a bare comma, which still counts as the tenth field. The default address has no
// "black" in it, which matters to the side filter.
std::string row(const std::string& id, int rating, int popularity, const std::string& themes,
    const std::string& url = "https://lichess.org/abc#1", const std::string& tags = "")
{
    return id + "," + fen + ",f2g3 e6e7 b2b1 b3c1," + std::to_string(rating) + ",75,"
        + std::to_string(popularity) + ",100," + themes + "," + url + "," + tags + "\n";
}

// Order and repeats are kept, so a comparison of ids also notices a puzzle out of place or found
// twice.
std::vector<std::string> ids(const puzzles::PuzzleList& found)
{
    std::vector<std::string> result;
    for (const auto& puzzle : found)
        result.push_back(puzzle.puzzle_id);
    return result;
}

std::vector<std::string> search(const std::string& csv, const puzzles::SearchFilter& filter)
{
    auto reader = puzzles::CsvReader::from_text(csv);
    return ids(puzzles::scan_puzzles(reader, filter));
}

// The popularity floor drops to the lowest 32-bit value because the floor is inclusive and the
// "signs" record below has exactly -2147483648. The other fields keep their defaults, which must
// admit a rating of 1 and a theme of "t".
puzzles::SearchFilter any()
{
    puzzles::SearchFilter filter;
    filter.min_popularity = std::numeric_limits<std::int32_t>::min();
    return filter;
}
}

TEST(PuzzleSearch, ReadsEveryFieldByHeaderName)
{
    // The columns are out of their usual order with an unknown one among them, so a reader going
    // by position would fill the wrong fields.
    std::string csv = "NbPlays,Themes,Extra,PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,"
                      "GameUrl,OpeningTags\n"
                      "7,\"fork short\",ignored,p1,\"8/8/8/8/8/8/8/K1k5 w - - 0 1\",a1a2 c1c2,"
                      "1500,80,-3,https://lichess.org/x/black#3,Sicilian_Defense\n";
    auto reader = puzzles::CsvReader::from_text(csv);
    auto found = puzzles::scan_puzzles(reader, any());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0],
        (puzzles::Puzzle { "p1", "8/8/8/8/8/8/8/K1k5 w - - 0 1", "a1a2 c1c2", 1500, 80, -3, 7,
            "fork short", "https://lichess.org/x/black#3", "Sicilian_Defense" }));
}

TEST(PuzzleSearch, KeepsTheReadableRecordsAndSkipsTheRest)
{
    std::string good = row("ok", 1500, 50, "fork");
    struct Case {
        const char* name;
        std::string csv;
        std::vector<std::string> expected;
    };
    // A header that lacks Themes or names FEN twice spoils the whole file, while a bad record
    // costs just itself; OpeningTags may be absent. Numbers must fill their field and fit 32 bits:
    // 2147483648 is one too many and " 1" fails on its space, yet "+1" passes. Of the bad UTF-8,
    // C3 lacks its continuation byte, C0 AF is an overlong form and ED A0 80 encodes a surrogate.
    // The last record of the final case ends without a line break.
    const std::vector<Case> cases = {
        { "header only", header, {} },
        { "empty file", "", {} },
        { "missing Themes column",
            "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,GameUrl\n"
            "a,f,m,1,2,3,4,u\n",
            {} },
        { "repeated column",
            "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,"
            "Themes,GameUrl,OpeningTags,FEN\n"
                + std::string("a,f,m,1,2,3,4,t,u,o,f\n"),
            {} },
        { "missing OpeningTags column gives empty tags",
            "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl\n"
            "a,f,m,1,2,3,4,t,u\n",
            { "a" } },
        { "too few and too many fields",
            header + good + "short,f,m,1,2,3,4,t,u\n" + "long,f,m,1,2,3,4,t,u,o,x\n" + good,
            { "ok", "ok" } },
        { "bad numbers",
            header + "r,f,m,abc,1,1,1,t,u,o\n" + "d,f,m,1,1.5,1,1,t,u,o\n" + "p,f,m,1,1,,1,t,u,o\n"
                + "n,f,m,1,1,1,2147483648,t,u,o\n" + "s,f,m, 1,1,1,1,t,u,o\n"
                + "signs,f,m,+1,-1,-2147483648,2147483647,t,u,o\n",
            { "signs" } },
        { "bad UTF-8 in a text field",
            header + "bad,f,m,1,1,1,1,t\xC3\x28,u,o\n" + "overlong,f,m,1,1,1,1,t,\xC0\xAF,o\n"
                + "surrogate,f,m,1,1,1,1,t,u,\xED\xA0\x80\n" + "good,f,m,1,1,1,1,t\xC3\xA9,u,o\n",
            { "good" } },
        { "CRLF, CR and empty lines",
            header + "\r\n" + "a,f,m,1,1,1,1,t,u,o\r\n\r\n" + "b,f,m,1,1,1,1,t,u,o\r"
                + "c,f,m,1,1,1,1,t,u,o",
            { "a", "b", "c" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search(c.csv, any()), c.expected);
    }
}

TEST(PuzzleSearch, FiltersByRatingPopularityThemeOpeningAndSide)
{
    // Ratings 999 and 2001 sit one step outside the range 1000 to 2000, whose ends are present
    // too. Of the three records with opening tags, "semi" alone has no "black" in its address.
    std::string csv = header + row("low", 999, 0, "mateIn2 short")
        + row("min", 1000, 10, "fork masterVsMaster") + row("max", 2000, -5, "backRankMate")
        + row("high", 2001, 90, "fork")
        + row("kid", 1500, 0, "mate", "https://lichess.org/g/black#2",
            "Kings_Indian_Defense Kings_Indian_Defense_Normal_Variation")
        + row("semi", 1500, 0, "fork", "https://lichess.org/h#5", "Semi-Slav_Defense")
        + row("nimzo", 1500, 0, "fork", "https://lichess.org/i/black#8", "Nimzo-Indian_Defense");

    // Starts from limits wide enough for all seven records, then applies the change last so that a
    // case can override them.
    auto with = [](auto change) {
        puzzles::SearchFilter filter;
        filter.max_rating = 4000;
        filter.min_popularity = -100;
        change(filter);
        return filter;
    };
    struct Case {
        const char* name;
        puzzles::SearchFilter filter;
        std::vector<std::string> expected;
    };
    // Themes and openings are given as the numeric values of their enumerations, so renumbering
    // those changes what the cases look for. The side counts once an opening is chosen: side 2
    // with opening 10 finds nothing, as "kid" and "nimzo" both have "black" in the address, while
    // side 1 without an opening keeps all seven.
    const std::vector<Case> cases = {
        { "bounds are inclusive", with([](auto& f) { f.min_rating = 1000, f.max_rating = 2000; }),
            { "min", "max", "kid", "semi", "nimzo" } },
        { "min above max", with([](auto& f) { f.min_rating = 1600, f.max_rating = 1500; }), {} },
        { "popularity floor", with([](auto& f) { f.min_popularity = 10; }), { "min", "high" } },
        { "theme substring, case-sensitive", with([](auto& f) { f.theme = 33; }),
            { "low", "kid" } }, // "mate" is in "mateIn2" but not in "backRankMate"
        { "theme master finds masterVsMaster", with([](auto& f) { f.theme = 67; }), { "min" } },
        { "family tag finds the tags that contain it", with([](auto& f) { f.opening = 10; }),
            { "kid", "nimzo" } },
        { "slav finds semi-slav", with([](auto& f) { f.opening = 19; }), { "semi" } },
        { "a chosen variation", with([](auto& f) {
             f.opening = 24, f.variation_name = "Kings_Indian_Defense_Normal_Variation";
         }),
            { "kid" } },
        { "side 1 wants black in the address", with([](auto& f) { f.opening = 10, f.side = 1; }),
            { "kid", "nimzo" } },
        { "side 2 wants no black in the address", with([](auto& f) { f.opening = 19, f.side = 2; }),
            { "semi" } },
        { "side 2 excludes", with([](auto& f) { f.opening = 10, f.side = 2; }), {} },
        { "no opening, no side test", with([](auto& f) { f.side = 1; }),
            { "low", "min", "max", "high", "kid", "semi", "nimzo" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search(csv, c.filter), c.expected);
    }
}

TEST(PuzzleSearch, StopsReadingAtTheLimit)
{
    // The broken line stands before the third match to show that it counts as read but not towards
    // the limit. Reading on to "d" would make the count 6.
    std::string csv = header + row("a", 1500, 0, "fork") + row("b", 1500, 0, "fork")
        + "broken,line\n" + row("c", 1500, 0, "fork") + row("d", 1500, 0, "fork");
    puzzles::SearchFilter filter;
    filter.limit = 3;
    auto reader = puzzles::CsvReader::from_text(csv);
    EXPECT_EQ(
        ids(puzzles::scan_puzzles(reader, filter)), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(reader.records_read(), 5u); // the header, three puzzles and the broken line

    filter.limit = 0; // asks for nothing
    // A new reader is needed, as the first has already counted five records. The count of 0 shows
    // that not even the header is read.
    auto untouched = puzzles::CsvReader::from_text(csv);
    EXPECT_TRUE(puzzles::scan_puzzles(untouched, filter).empty());
    EXPECT_EQ(untouched.records_read(), 0u);
}

TEST(PuzzleSearch, TaskDeliversAListFromTheFileAndAnEmptyOneWithoutIt)
{
    auto path = std::filesystem::path(TNK_BINARY_DIR) / "puzzle_search_test.csv";
    // The temporary stream closes at the end of this statement, so the record is on disk before
    // the search opens the file.
    std::ofstream(path) << header << row("a", 1500, 0, "fork");
    auto run = [](puzzles::SearchFilter filter, std::filesystem::path file) {
        // The task is expected to hold a single job, which is run right here on the test's own
        // thread; std::get throws if the part is of another kind.
        auto parts = puzzles::search_puzzle_file(filter, file).take_parts();
        EXPECT_EQ(parts.size(), 1u);
        auto message = std::get<runtime::Task<app::Message>::Job>(parts[0]).run();
        EXPECT_TRUE(message);
        auto* loaded = std::get_if<app::Message::SearchResultsLoaded>(&message->kind);
        EXPECT_TRUE(loaded && loaded->puzzles);
        // 99 matches neither expected size, so a missing list cannot pass for an empty one.
        return loaded && loaded->puzzles ? loaded->puzzles->size() : 99u;
    };
    EXPECT_EQ(run(any(), path), 1u);
    // A file that cannot be found still yields a message with a list, so the receiver hears that
    // the search has ended.
    EXPECT_EQ(run(any(), path.string() + ".missing"), 0u);
    std::filesystem::remove(path);
}
