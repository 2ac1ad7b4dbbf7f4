// The explorer's cache file: its exact text, reading it back, the one writer that owns it, and
// the position keys that lead from one answer to the next.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>
#include "openings/explorer_client.h"
#include "openings/master_cache.h"

namespace {

namespace fs = std::filesystem;
using openings::LichessBookMove;
using openings::LichessBookResponse;
using openings::LichessPlayer;
using openings::MasterCache;

// The key of the position after 1.e4. The en-passant field is e3 although no black pawn could
// capture there, because the keys name that square after a double step. The text must match byte
// for byte, as it is used both as a map key and as an expected result.
const char* const after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened gives
// an empty string.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // Earlier content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Removed at the end of the test program.
fs::path fresh_folder(const std::string& name)
{
    // Created on the first call and destroyed at program exit, so the folders stay in place for
    // the whole of a test, including its writer's destruction.
    static struct Cleanup {
        std::vector<fs::path> folders;
        ~Cleanup()
        {
            for (const fs::path& folder : folders)
                fs::remove_all(folder);
        }
    } cleanup;
    fs::path folder = fs::temp_directory_path()
        / ("openings-master-cache-" + name + "-" + std::to_string(::getpid()));
    // An earlier program may have had the same process id and left its folder; the tests need an
    // empty one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    cleanup.folders.push_back(folder);
    return folder;
}

// Every field filled or absent once, with texts that need escaping and some that do not.
LichessBookResponse full_answer()
{
    LichessBookResponse answer;
    answer.white = 10;
    answer.draws = 20;
    answer.black = 5;
    answer.moves = { { "e7e5", "e5", 6, 3, 1, 2400 }, { "c7c5", "c5", 0, 0, 0, std::nullopt } };
    answer.opening = openings::LichessOpening { "B00", "King's Pawn \"Open\" \\ Game" };
    // The first game has a tab, a line feed and a control character, which JSON must escape, next
    // to non-ASCII letters. The second game has just its id, so the optional fields are absent.
    answer.top_games = { { "ab\tc", LichessPlayer { "Müller\n", 2500 },
                             LichessPlayer { "Ωmega\x01", std::nullopt }, "white", -12 },
        { "x", std::nullopt, std::nullopt, std::nullopt, std::nullopt } };
    return answer;
}

// A minimal answer that differs from the next by one number, which makes it easy to see whose
// answer was stored under a key.
LichessBookResponse counted(std::uint64_t white)
{
    LichessBookResponse answer;
    answer.white = white;
    answer.moves = { { "e2e4", "e4", white, 0, 0, std::nullopt } };
    return answer;
}

TEST(MasterCacheText, IsTheCompactGoldenTextAndReadsBack)
{
    MasterCache cache { { after_e4, full_answer() } };
    // The cache has a single entry, so the map's order of keys cannot affect the text compared
    // with the fixture.
    std::string golden = read_file(fs::path(TNK_TEST_DIR) / "fixtures" / "master_cache.json");
    EXPECT_EQ(openings::master_cache_to_json(cache), golden);

    auto back = openings::read_master_cache(golden);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, cache);

    // Many keys in whatever order the map has: the same keys and answers come back.
    MasterCache many;
    // With 51 keys the order in the text is up to the map, so the round trip is compared as a map
    // and not as text.
    for (std::uint64_t i = 0; i < 50; ++i)
        many.emplace("key " + std::to_string(i), counted(i));
    many.emplace("full", full_answer());
    EXPECT_EQ(openings::read_master_cache(openings::master_cache_to_json(many)), many);

    EXPECT_EQ(openings::master_cache_to_json({}), "{}");
    EXPECT_EQ(openings::read_master_cache("{}"), MasterCache {});
}

// A key repeated at the top level is allowed, while a field repeated inside one answer is refused.
TEST(MasterCacheText, ReadingKeepsTheLaterKeyAndRefusesWhatIsNotACache)
{
    auto answer = [](int white) {
        return R"({"white":)" + std::to_string(white) + R"(,"moves":[],"topGames":[]})";
    };
    // The key k comes first with 1 and again with 3, with j in between: two entries remain, and k
    // holds 3.
    auto twice = openings::read_master_cache(
        " {\"k\":" + answer(1) + ",\"j\":" + answer(2) + ",\"k\":" + answer(3) + "}\n");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->size(), 2u);
    EXPECT_EQ(twice->at("k").white, 3u);

    const char* refused[] = {
        "\xEF\xBB\xBF{}", // a byte-order mark
        "[]",
        "{\"k\":5}",
        // One broken answer among good ones fails the whole file.
        R"({"a":{"white":1},"b":{"white":-1},"c":{"white":2}})",
        R"({"a":{"white":1,"white":2}})", // a repeated key inside an answer
        "{} x",
        "",
    };
    for (const char* text : refused)
        EXPECT_FALSE(openings::read_master_cache(text)) << text;
}

// The cache file's own reader against the explorer's reader of one answer: the same answers
// read, the same ones refused.
TEST(MasterCacheText, ReadsEveryAnswerAsTheExplorersReaderDoes)
{
    // Wraps the number in 70 arrays. It is used below as the value of an unknown field, so both
    // readers must deal alike with deep nesting in something they skip.
    std::string deep = "1";
    for (int i = 0; i < 70; ++i)
        deep = "[" + deep + "]";
    const std::string answers[] = {
        R"({})",
        R"( { "white" : 1 , "moves" : [ ] , "topGames" : [ ] } )",
        R"({"extra":{"a":[1,2.5,-3e2,true,false,null,"x"]},"white":2,"more":"y"})",
        R"({"moves":[{"uci":"e2e4","san":"e4","averageRating":1,"average_rating":2400}]})",
        R"({"moves":[{"uci":"e\u0032e4","san":"\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t"}]})",
        R"({"moves":[{"uci":"e2e4","san":"\ud83d"}]})", // a lone surrogate
        R"({"moves":[{"uci":"e2e4","san":"\udc00"}]})",
        R"({"moves":[{"uci":"e2e4","san":"\x"}]})",
        "{\"moves\":[{\"uci\":\"e2e4\",\"san\":\"a\x01\"}]}", // a raw control character
        "{\"moves\":[{\"uci\":\"e2e4\",\"san\":\"\xC3\"}]}", // not UTF-8
        "{\"moves\":[{\"uci\":\"e2e4\",\"san\":\"Ω\"}]}",
        R"({"moves":[{"san":"e4"}]})",
        R"({"moves":[{"uci":5,"san":"e4"}]})",
        R"({"moves":null})",
        R"({"moves":{}})",
        R"({"white":1.0})",
        R"({"white":1e3})",
        R"({"white":-1})",
        R"({"white":-0})",
        R"({"white":null})",
        R"({"white":"1"})",
        R"({"white":01})",
        R"({"white":18446744073709551615})",
        R"({"white":18446744073709551616})",
        R"({"white":1,"white":1})",
        R"({"x":1,"x":2})",
        R"({"opening":{"eco":"A00"}})",
        R"({"opening":{"eco":"A00","name":"Start","name":"Again"}})",
        R"({"opening":null,"topGames":[{"id":"a","white":null,"black":{"name":"B"}}]})",
        R"({"topGames":[{"id":"a","year":-2147483648}]})",
        R"({"topGames":[{"id":"a","year":-2147483649}]})",
        R"({"topGames":[{"id":"a","year":2147483648}]})",
        R"({"topGames":[{"id":"a","year":-0}]})",
        R"({"topGames":[{"id":"a","year":1.5}]})",
        R"({"topGames":[{"id":"a","winner":5}]})",
        R"({"topGames":[{"id":"a","white":{"rating":2000}}]})",
        R"({"topGames":[{"id":"a","white":{"name":"A","rating":4294967296}}]})",
        R"({"topGames":[{"winner":"white"}]})",
        "{\"x\":" + deep + "}",
        R"({"white":1,})",
        R"({"white" 1})",
        R"([])",
        R"(nul)",
        R"({"x":tru})",
    };
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        // The expected result comes from the other reader and is not written down here. This test
        // pins that the two agree, not which of them accepts what.
        auto expected = openings::read_book_response(answer);
        // Each text becomes the value of one key, so a broken answer has to make the whole cache
        // unreadable.
        auto read = openings::read_master_cache("{\"k\":" + answer + "}");
        // Fatal on a mismatch, so the comparison below never dereferences a result that is absent.
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (read)
            EXPECT_EQ(read->at("k"), *expected);
    }
}

// The returned text is used as a cache key, so different routes to one position have to give the
// same string. That is why the counters are reset, and why both spellings of castling lead to one
// result. A malformed or illegal move, or an unreadable position, gives nullopt.
TEST(FenAfterMove, GivesTheNextPositionKeyOrNothing)
{
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* promoting = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
    const char* castling = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1";
    // King on g1 and rook on f1, with White's castling rights gone and Black's kept.
    const char* castled = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 0 1";
    struct Case {
        const char* fen;
        const char* uci;
        std::optional<std::string> after;
    } cases[] = {
        // The en-passant field names the square passed over, and the counters are "0 1".
        { start, "e2e4", after_e4 },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7 30", "e2e4", after_e4 },
        { start, "e2e4x", after_e4 }, // a fifth byte that names no piece: no promotion
        { promoting, "e7e8q", "4Q3/8/8/8/8/8/k7/4K3 b - - 0 1" },
        { promoting, "e7e8n", "4N3/8/8/8/8/8/k7/4K3 b - - 0 1" },
        { promoting, "e7e8", std::nullopt }, // a promotion must be named
        { promoting, "e7e8qq", std::nullopt }, // six bytes never promote
        { castling, "e1h1", castled }, // the explorer's castling
        { castling, "e1g1", castled },
        { start, "e2e", std::nullopt },
        { start, "e2e5", std::nullopt },
        { start, "i2e4", std::nullopt },
        { "not a position", "e2e4", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(openings::fen_after_move(c.fen, c.uci), c.after) << c.fen << " " << c.uci;
}

// Follows one file through two writers: the first finds it unreadable and replaces it, the second
// picks up the first one's result.
TEST(MasterCacheWriter, MovesABrokenFileAsideAtItsFirstWriteAndKeepsTheUnion)
{
    fs::path folder = fresh_folder("broken");
    fs::path file = folder / "megadatabase.json";
    // Cut off in the middle of the second key. The first entry is complete, yet find must not
    // return it, since a file that does not parse counts as holding nothing.
    write_file(file, "{\"k\": {\"white\": 1}, \"broken");
    {
        // The inner block ends this writer before the second one opens the same file.
        openings::MasterCacheWriter writer(file);
        EXPECT_FALSE(writer.find("k"));
        // Nothing has been stored yet, so this flush must leave the broken file alone.
        writer.flush();
        EXPECT_EQ(read_file(file), "{\"k\": {\"white\": 1}, \"broken"); // untouched until a write
        writer.store("a", counted(1));
        writer.flush();
        // Appending to a copy of the path gives megadatabase.json.bad in the same folder, with the
        // old bytes intact.
        EXPECT_EQ(read_file(fs::path(file) += ".bad"), "{\"k\": {\"white\": 1}, \"broken");
        EXPECT_EQ(
            openings::read_master_cache(read_file(file)), (MasterCache { { "a", counted(1) } }));
    }
    // A later writer starts from what the file holds and adds to it.
    openings::MasterCacheWriter writer(file);
    EXPECT_EQ(writer.find("a"), counted(1));
    writer.store("b", counted(2));
    writer.flush();
    // Key a was never stored through this writer. It is still in the file because the writer
    // loaded it first and writes the whole union.
    EXPECT_EQ(openings::read_master_cache(read_file(file)),
        (MasterCache { { "a", counted(1) }, { "b", counted(2) } }));
}

// A flush follows each store, so no two stores can be merged into one write and the counter shows
// the effect of each.
TEST(MasterCacheWriter, WritesOnlyOnChange)
{
    fs::path file = fresh_folder("change") / "megadatabase.json";
    openings::MasterCacheWriter writer(file);
    writer.store("a", counted(1));
    writer.flush();
    EXPECT_EQ(writer.writes(), 1u);
    // The same key with an equal answer changes nothing, so the counter stays at 1.
    writer.store("a", counted(1));
    writer.flush();
    EXPECT_EQ(writer.writes(), 1u);
    writer.store("a", counted(2)); // a newer answer replaces the old one
    writer.flush();
    EXPECT_EQ(writer.writes(), 2u);
    EXPECT_EQ(openings::read_master_cache(read_file(file)), (MasterCache { { "a", counted(2) } }));
}

// Three threads store through one writer while a fourth keeps parsing the file from disk. A
// half-written file would show up as a failed read, and a lost store as a missing key at the end.
TEST(MasterCacheWriter, WritersStoringAtOnceLoseNothingAndTheFileAlwaysReads)
{
    fs::path file = fresh_folder("concurrent") / "megadatabase.json";
    MasterCache expected;
    {
        openings::MasterCacheWriter writer(file);
        std::atomic<bool> done = false;
        std::atomic<int> reads = 0, failures = 0;
        // Reads while the writes go on, and once more after the last one.
        std::thread reader([&] {
            // The flag is copied before the read, so once done is seen there is still one full
            // read to come. Testing it after the read could skip the final file.
            for (bool last = false; !last;) {
                last = done;
                // The file does not exist until the first write, and that is not counted as a
                // failure.
                if (fs::exists(file)) {
                    ++reads;
                    failures += openings::read_master_cache(read_file(file)) ? 0 : 1;
                }
            }
        });
        // The update function and two crawls, each with keys of its own and one key shared.
        auto store_many = [&](const std::string& who) {
            for (std::uint64_t i = 0; i < 150; ++i) {
                writer.store(who + std::to_string(i), counted(i));
                // All three threads store an equal answer here, so the order in which they arrive
                // does not matter.
                writer.store("shared", counted(7));
            }
        };
        std::thread crawl_one(store_many, "one ");
        std::thread crawl_two(store_many, "two ");
        // The third storer runs on the test's own thread, at the same time as the two crawls.
        store_many("update ");
        crawl_one.join();
        crawl_two.join();
        // Comes before done is set, so the reader's last pass finds the finished file. That also
        // ensures at least one read is counted.
        writer.flush();
        done = true;
        reader.join();
        EXPECT_GT(reads, 0);
        EXPECT_EQ(failures, 0);
    }
    // Three names with 150 keys each and the shared one make 451 entries.
    for (const char* who : { "one ", "two ", "update " })
        for (std::uint64_t i = 0; i < 150; ++i)
            expected.emplace(who + std::to_string(i), counted(i));
    expected.emplace("shared", counted(7));
    // Read after the block has destroyed the writer, so this also covers whatever its destruction
    // does to the file.
    EXPECT_EQ(openings::read_master_cache(read_file(file)), expected);
    // No temporary file is left beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path()))
        ++entries;
    // The folder started empty, so the cache file must be its single entry.
    EXPECT_EQ(entries, 1u);
}

}
