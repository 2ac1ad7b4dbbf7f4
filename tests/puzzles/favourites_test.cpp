/*
 * Tests the favourites kept in an SQLite table called favs: adding and removing them, looking one
 * up, and searching them with filters. The fixture gives a test its own folder with room for two
 * files, the database in use and the template it is first copied from. Whether either exists is up
 * to the test, which then calls the functions with both paths in files. Several tests damage, lock
 * or withhold a file, and expect a failed result or a line on standard error and no change to what
 * is stored.
 */
#include "puzzles/favourites.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include "model/settings_enums.h"
#include "puzzles/favourites_search.h"

namespace {
namespace fs = std::filesystem;
using puzzles::FavouritesFiles;
using puzzles::Puzzle;
using puzzles::PuzzleList;
using puzzles::SearchFilter;

// The defaults let a test name just the fields it is about. The FEN, the moves, 75 and 321 are the
// same for all puzzles made here.
Puzzle puzzle(const std::string& id, int rating = 1500, int popularity = 90,
    const std::string& themes = "fork", const std::string& url = "https://lichess.org/abc#1",
    const std::string& tags = "")
{
    return { id, "r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24", "f2g3 e6e7 b2b1", rating,
        75, popularity, 321, themes, url, tags };
}

// Catches what the code under test writes on standard error.
class StderrCapture {
public:
    // Redirects std::cerr by exchanging its buffer, so output written past that stream, such as by
    // C functions on stderr, is not caught.
    StderrCapture()
        : m_old(std::cerr.rdbuf(m_text.rdbuf()))
    {
    }
    // The old buffer goes back before m_text is destroyed; otherwise std::cerr would be left
    // pointing into a dead object.
    ~StderrCapture() { std::cerr.rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    // Has to stay declared before m_old, whose initialiser already uses this stream's buffer.
    std::stringstream m_text;
    std::streambuf* m_old;
};

class Favourites : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path()
            / ("favourites-"
                + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        // Both folders are made but neither file, so a test begins without a database and without
        // a template.
        fs::create_directories(m_root / "data");
        fs::create_directories(m_root / "work");
        // The first path is the database, in data; the second is the template, in work.
        files = { m_root / "data" / "tnk.db", m_root / "work" / "tnk.db" };
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The shipped template, as the program finds it in its working directory.
    void install_template()
    {
        fs::copy_file(fs::path(TNK_SOURCE_DIR) / "data" / "tnk.db", files.template_file);
    }

    std::vector<std::string> ids(const SearchFilter& filter = {})
    {
        // Ids come back in the order of the search, on which the expected lists rely. A failed
        // search is reported as a test failure and gives an empty list, so the caller's comparison
        // can still run.
        auto found = puzzles::find_favourites(filter, files);
        EXPECT_TRUE(found.has_value());
        std::vector<std::string> result;
        for (const auto& p : found.value_or(PuzzleList {}))
            result.push_back(p.puzzle_id);
        return result;
    }

    fs::path m_root;
    FavouritesFiles files;
};

TEST_F(Favourites, ToggleAddsTheWholePuzzleAndTogglingAgainRemovesIt)
{
    install_template();
    // The second puzzle differs from the defaults in its rating, popularity, themes, address and
    // opening tags, so the comparison of the stored puzzle below would notice a mixed-up or lost
    // column.
    PuzzleList list { puzzle("a1"), puzzle("Bb2", 1700, 80, "mate", "u", "Sicilian_Defense") };
    EXPECT_FALSE(puzzles::is_favorite("Bb2", files));

    puzzles::toggle_favorite(list, 1, files);
    EXPECT_TRUE(puzzles::is_favorite("Bb2", files));
    EXPECT_FALSE(puzzles::is_favorite("bb2", files)); // ids are exact text
    EXPECT_FALSE(puzzles::is_favorite("a1", files));
    auto stored = puzzles::find_favourites({}, files);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, PuzzleList { list[1] });

    puzzles::toggle_favorite(list, 1, files);
    EXPECT_FALSE(puzzles::is_favorite("Bb2", files));
    EXPECT_TRUE(ids().empty());
}

TEST_F(Favourites, AnIndexPastTheListTouchesNoFile)
{
    install_template();
    // Index 0 of an empty list and index 1 of a list of one are the first positions past the end.
    // The template is in place, so a database file would appear if the toggle went as far as
    // opening it.
    puzzles::toggle_favorite({}, 0, files);
    puzzles::toggle_favorite({ puzzle("a") }, 1, files);
    EXPECT_FALSE(fs::exists(files.database));
}

TEST_F(Favourites, TheTemplateIsCopiedOnFirstUseAndItsFavouritesFound)
{
    install_template();
    {
        // The block closes this connection before the file is copied by the lookup that follows.
        SQLite::Database db(files.template_file.string(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO favs VALUES ('t1', 'fen', 'e2e4', 1, 2, 3, 4, 'x', 'u', '')");
    }
    // A mere lookup is enough to bring about the copy.
    EXPECT_TRUE(puzzles::is_favorite("t1", files));
    ASSERT_TRUE(fs::exists(files.database));

    // From then on the data folder's copy is the database; the template stays as it was.
    puzzles::toggle_favorite({ puzzle("t1") }, 0, files);
    EXPECT_FALSE(puzzles::is_favorite("t1", files));
    SQLite::Database template_db(files.template_file.string());
    // The row added above is still there, so removing the favourite changed the copy alone.
    EXPECT_EQ(template_db.execAndGet("SELECT count(*) FROM favs").getInt(), 1);
}

TEST_F(Favourites, WithoutTemplateNoEmptyDatabaseIsLeftBehind)
{
    StderrCapture errors;
    EXPECT_FALSE(puzzles::is_favorite("a", files));
    puzzles::toggle_favorite({ puzzle("a") }, 0, files);
    EXPECT_FALSE(puzzles::find_favourites({}, files).has_value());
    EXPECT_NE(errors.text().find("Error connecting to database: " + files.database.string()),
        std::string::npos);
    // An empty file left here would stand where the copy of the template belongs; the steps below
    // show that the template is still taken up later.
    EXPECT_FALSE(fs::exists(files.database));

    // A template that turns up later is used.
    install_template();
    puzzles::toggle_favorite({ puzzle("a") }, 0, files);
    EXPECT_TRUE(puzzles::is_favorite("a", files));
}

TEST_F(Favourites, TheTemplateItselfServesWhenBothPathsAreOne)
{
    install_template();
    // The database then exists already and nothing has to be copied. That the data folder stays
    // empty shows that no second file was made at the usual place.
    files.database = files.template_file;
    puzzles::toggle_favorite({ puzzle("a") }, 0, files);
    EXPECT_TRUE(puzzles::is_favorite("a", files));
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(m_root / "data"), {}).size(), 0u);
}

TEST_F(Favourites, AnUnreadableRowCountsAsAbsentAndTogglingReplacesIt)
{
    {
        // A table as another program may have left it: no constraints, a NULL and a text
        // where numbers belong.
        SQLite::Database db(files.database.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE favs (puzzle_id TEXT, fen TEXT, moves TEXT, rating INTEGER, rd "
                "INTEGER, popularity INTEGER, nb_plays INTEGER, themes TEXT, game_url TEXT, "
                "opening_tags TEXT)");
        // Three of the rows have one unusable column: the themes are NULL, the rating is text that
        // SQLite cannot turn into a number even in an INTEGER column, or the rating of 3000000000
        // exceeds the 2147483647 that a 32-bit int can hold.
        db.exec("INSERT INTO favs VALUES ('null', 'f', 'm', 1500, 2, 90, 4, NULL, 'u', '')");
        db.exec("INSERT INTO favs VALUES ('text', 'f', 'm', 'abc', 2, 90, 4, 'fork', 'u', '')");
        db.exec("INSERT INTO favs VALUES ('big', 'f', 'm', 3000000000, 2, 90, 4, 'fork', 'u', '')");
        db.exec("INSERT INTO favs VALUES ('good', 'f', 'm', 1500, 2, 90, 4, 'fork', 'u', '')");
    }
    for (const char* id : { "null", "text", "big" })
        EXPECT_FALSE(puzzles::is_favorite(id, files)) << id;
    EXPECT_TRUE(puzzles::is_favorite("good", files));
    // The damaged rows do not hide the good one from a search.
    {
        StderrCapture errors;
        EXPECT_EQ(ids(), std::vector<std::string> { "good" });
    }

    puzzles::toggle_favorite({ puzzle("null") }, 0, files);
    EXPECT_TRUE(puzzles::is_favorite("null", files));
    SQLite::Database db(files.database.string());
    // Since the table has no key, a plain insert would have left two rows with this id; one row
    // means the damaged one was replaced.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM favs WHERE puzzle_id = 'null'").getInt(), 1);
}

TEST_F(Favourites, ADatabaseWithoutTheTableFailsEveryOperation)
{
    // The temporary connection is closed at the end of the statement, so the calls below meet a
    // database that opens well but lacks favs.
    SQLite::Database(files.database.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec("CREATE TABLE other (x)");
    StderrCapture errors;
    EXPECT_FALSE(puzzles::is_favorite("a", files));
    EXPECT_FALSE(puzzles::find_favourites({}, files).has_value());
    // Returns nothing, so the test can just show that it does not throw.
    puzzles::toggle_favorite({ puzzle("a") }, 0, files);
    EXPECT_NE(errors.text().find("Error looking up favorite"), std::string::npos);
}

TEST_F(Favourites, ALockedDatabaseFailsAtOnceAndChangesNothing)
{
    install_template();
    puzzles::toggle_favorite({ puzzle("kept") }, 0, files);

    // A second connection plays the part of another program that holds a lock on the same file.
    SQLite::Database other(files.database.string(), SQLite::OPEN_READWRITE);
    {
        // Another writer: lookups still read, the insert and the delete fail.
        other.exec("BEGIN IMMEDIATE");
        StderrCapture errors;
        puzzles::toggle_favorite({ puzzle("new") }, 0, files);
        puzzles::toggle_favorite({ puzzle("kept") }, 0, files);
        EXPECT_NE(
            errors.text().find("Error saving new favorite: database is locked"), std::string::npos);
        EXPECT_NE(
            errors.text().find("Error removing favorite: database is locked"), std::string::npos);
        EXPECT_TRUE(puzzles::is_favorite("kept", files));
        other.exec("ROLLBACK");
    }
    {
        // A writer about to commit: nothing reads, and an unknown answer adds nothing.
        other.exec("BEGIN EXCLUSIVE");
        StderrCapture errors;
        EXPECT_FALSE(puzzles::is_favorite("kept", files));
        EXPECT_FALSE(puzzles::find_favourites({}, files).has_value());
        // The stored puzzle cannot be seen at this moment. Were the failed lookup taken for "not a
        // favourite", the toggle would go on to insert it.
        puzzles::toggle_favorite({ puzzle("kept") }, 0, files);
        EXPECT_NE(
            errors.text().find("Error looking up favorite: database is locked"), std::string::npos);
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(ids(), std::vector<std::string> { "kept" });
}

// The search over favs: which stored ids each filter selects, in table order.
TEST_F(Favourites, SearchAppliesTheFiltersWithLikeMatching)
{
    install_template();
    // The rows are chosen to fall on either side of the filters. "SicilianXDefense" has a letter
    // where the tag has an underscore, which LIKE lets stand for one arbitrary character, and
    // "BLACK" tests that its matching ignores case.
    PuzzleList stored {
        puzzle("najdorf", 1500, 90, "mate mateIn2", "https://lichess.org/g1/black#30",
            "Sicilian_Defense Sicilian_Defense_Najdorf_Variation"),
        puzzle("backrank", 1200, 50, "backRankMate endgame", "https://lichess.org/g2#20",
            "Sicilian_Defense"),
        puzzle("kid", 2000, 95, "underPromotion", "https://lichess.org/g3/black#9",
            "Kings_Indian_Defense"),
        puzzle("plain", 1800, 10, "", "https://lichess.org/g4#1", ""),
        puzzle("lookalike", 1000, 70, "fork", "https://lichess.org/g5/BLACK#1", "SicilianXDefense"),
    };
    // Toggling them one by one stores them in the order of the list, which is the order the
    // expected ids are written in.
    for (std::size_t i = 0; i < stored.size(); ++i)
        puzzles::toggle_favorite(stored, i, files);

    auto filter = [](auto change) {
        SearchFilter f;
        change(f);
        return f;
    };
    // Returns a change to a filter and not a filter, so that a case can add to it, as the one with
    // the named variation does. The side is captured by value because the result outlives this
    // call.
    auto sicilian = [](std::uint8_t side) {
        return [side](SearchFilter& f) {
            f.opening = static_cast<std::uint8_t>(app::Openings::Sicilian);
            f.side = side;
        };
    };
    using Ids = std::vector<std::string>;
    // The text in what is printed when a case fails. In the last case the limit is
    // 18446744073709551615, more than SQLite's signed 64-bit integers can hold, and is expected to
    // return everything.
    struct Case {
        const char* what;
        SearchFilter filter;
        Ids expected;
    } cases[] = {
        { "no filter: everything, empty themes too", {},
            { "najdorf", "backrank", "kid", "plain", "lookalike" } },
        { "rating bounds are inclusive", filter([](SearchFilter& f) {
             f.min_rating = 1200;
             f.max_rating = 1800;
         }),
            { "najdorf", "backrank", "plain" } },
        { "minimum above maximum", filter([](SearchFilter& f) {
             f.min_rating = 2000;
             f.max_rating = 1000;
         }),
            {} },
        { "popularity is a lower bound", filter([](SearchFilter& f) { f.min_popularity = 90; }),
            { "najdorf", "kid" } },
        { "mate ignores case", filter([](SearchFilter& f) {
             f.theme = static_cast<std::uint8_t>(app::PuzzleTheme::Mate);
         }),
            { "najdorf", "backrank" } },
        { "promotion inside underPromotion", filter([](SearchFilter& f) {
             f.theme = static_cast<std::uint8_t>(app::PuzzleTheme::Promotion);
         }),
            { "kid" } },
        { "family tag, underscore matches any character", filter(sicilian(0)),
            { "najdorf", "backrank", "lookalike" } },
        { "side none chosen tests nothing", filter(sicilian(3)),
            { "najdorf", "backrank", "lookalike" } },
        { "side 1 keeps black in the address, any case", filter(sicilian(1)),
            { "najdorf", "lookalike" } },
        { "side 2 keeps the others", filter(sicilian(2)), { "backrank" } },
        { "a side without opening is ignored", filter([](SearchFilter& f) { f.side = 2; }),
            { "najdorf", "backrank", "kid", "plain", "lookalike" } },
        { "a named variation", filter([&](SearchFilter& f) {
             sicilian(0)(f);
             f.variation_name = "Sicilian_Defense_Najdorf_Variation";
         }),
            { "najdorf" } },
        { "limit 0", filter([](SearchFilter& f) { f.limit = 0; }), {} },
        { "limit 2", filter([](SearchFilter& f) { f.limit = 2; }), { "najdorf", "backrank" } },
        { "a limit past the signed range is no limit",
            filter([](SearchFilter& f) { f.limit = ~std::uint64_t { 0 }; }),
            { "najdorf", "backrank", "kid", "plain", "lookalike" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(c.filter), c.expected) << c.what;
}

TEST_F(Favourites, SearchTaskDeliversOneResultMessage)
{
    install_template();
    puzzles::toggle_favorite({ puzzle("a") }, 0, files);
    // Runs the task's single job directly on this thread, so its message is there without an event
    // loop. A message of another kind makes std::get throw, which fails the test.
    auto deliver = [](runtime::Task<app::Message> task) {
        auto parts = std::move(task).take_parts();
        EXPECT_EQ(parts.size(), 1u);
        auto message = std::get<runtime::Task<app::Message>::Job>(parts.at(0)).run();
        EXPECT_TRUE(message);
        return std::get<app::Message::SearchResultsLoaded>(message->kind).puzzles;
    };
    auto found = deliver(puzzles::search_favorites({}, files));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, PuzzleList { puzzle("a") });

    // Both files have to go: with the template left, the search could copy it again and succeed
    // with an empty list.
    fs::remove(files.database);
    fs::remove(files.template_file);
    StderrCapture errors;
    // A failed search still delivers its message, with no puzzle list in it, so the receiver can
    // tell failure from an empty result.
    EXPECT_FALSE(deliver(puzzles::search_favorites({}, files)));
}

}
