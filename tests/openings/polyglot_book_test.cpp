#include "openings/polyglot_book.h"

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include "base/files.h"
#include "chess/fen.h"
#include "chess/polyglot.h"

namespace {
using openings::BookMove;
using openings::PolyglotEntry;
namespace fs = std::filesystem;

std::uint16_t packed(std::string_view uci, int promotion = 0)
{
    int from_file = uci[0] - 'a', from_rank = uci[1] - '1';
    int to_file = uci[2] - 'a', to_rank = uci[3] - '1';
    return static_cast<std::uint16_t>(
        to_file | (to_rank << 3) | (from_file << 6) | (from_rank << 9) | (promotion << 12));
}

std::string book_bytes(const std::vector<PolyglotEntry>& entries)
{
    std::string bytes(entries.size() * openings::polyglot_entry_size, '\0');
    for (std::size_t i = 0; i < entries.size(); ++i)
        openings::write_entry(entries[i], reinterpret_cast<unsigned char*>(bytes.data() + 16 * i));
    return bytes;
}

chess::Position position(std::string_view fen)
{
    auto parsed = chess::parse_fen(fen);
    EXPECT_TRUE(parsed) << fen;
    return parsed ? *parsed : chess::start_position();
}

class BookFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("openings-book-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path write(const std::string& bytes, const std::string& name = "book.bin")
    {
        fs::path path = m_folder / name;
        EXPECT_TRUE(base::write_file_atomically(path, bytes));
        return path;
    }

    // Looks the key up both in the file and in memory; the two readers must agree.
    std::vector<BookMove> lookup(const std::string& bytes, std::uint64_t key,
        const chess::Position& from = chess::start_position())
    {
        auto in_file = openings::get_book_moves(write(bytes), key, from);
        auto in_memory = openings::get_book_moves(std::string_view(bytes), key, from);
        EXPECT_EQ(in_file, in_memory);
        return in_file;
    }

    fs::path m_folder;
};

TEST_F(BookFile, FindsEveryRecordOfAKeyWhereverTheSearchLands)
{
    const chess::Position start = chess::start_position();
    // Keys 10, 20 ×5, 30, 40, 50: a run in the middle and runs at both ends.
    std::vector<PolyglotEntry> entries = {
        { 10, packed("g1f3"), 7, 0 },
        { 20, packed("e2e4"), 3, 0 },
        { 20, packed("d2d4"), 9, 0 },
        { 20, packed("c2c4"), 3, 0 },
        { 20, packed("g2g3"), 65535, 0 },
        { 20, packed("b2b3"), 9, 0 },
        { 30, packed("a2a3"), 1, 0 },
        { 40, packed("h2h3"), 1, 0 },
        { 50, packed("b1c3"), 2, 0 },
    };
    std::string bytes = book_bytes(entries);
    // Heaviest first, equal weights in file order, 65535 as the largest.
    EXPECT_EQ(lookup(bytes, 20),
        (std::vector<BookMove> {
            { "g2g3", 65535 }, { "d2d4", 9 }, { "b2b3", 9 }, { "e2e4", 3 }, { "c2c4", 3 } }));
    EXPECT_EQ(lookup(bytes, 10), (std::vector<BookMove> { { "g1f3", 7 } })); // record 0
    EXPECT_EQ(lookup(bytes, 50), (std::vector<BookMove> { { "b1c3", 2 } })); // last record
    for (std::uint64_t absent : { 0ull, 15ull, 45ull, 60ull, ~0ull })
        EXPECT_TRUE(lookup(bytes, absent).empty()) << absent;
    // A run that fills the whole book.
    std::vector<PolyglotEntry> same(7, { 99, packed("e2e4"), 1, 0 });
    EXPECT_EQ(lookup(book_bytes(same), 99).size(), 7u);
    (void)start;
}

TEST_F(BookFile, ReadsWholeRecordsOnly)
{
    std::string one = book_bytes({ { 5, packed("e2e4"), 1, 0 } });
    EXPECT_TRUE(lookup("", 5).empty());
    EXPECT_TRUE(lookup(one.substr(0, 15), 5).empty());
    // 2 records and 7 stray bytes read as 2 records; the stray bytes would be a third key 5.
    std::string two = book_bytes({ { 1, packed("d2d4"), 1, 0 }, { 5, packed("e2e4"), 4, 0 } });
    std::string stray = one.substr(0, 7);
    EXPECT_EQ(lookup(two + stray, 5), (std::vector<BookMove> { { "e2e4", 4 } }));
    EXPECT_TRUE(
        openings::get_book_moves(m_folder / "missing.bin", 5, chess::start_position()).empty());
    EXPECT_TRUE(openings::get_book_moves(m_folder, 5, chess::start_position()).empty()); // a folder
}

TEST(BookMoveDecoding, WritesPromotionsAndTheKingsCastling)
{
    const chess::Position castling = position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    const chess::Position black_castling
        = position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1");
    // Rooks and queens standing on e1/e8 with an empty path to the corner.
    const chess::Position rook_on_e1 = position("k7/8/8/8/8/8/8/3QR1K1 w - - 0 1");
    const chess::Position queen_on_e8 = position("q3r1k1/8/8/8/8/8/8/6K1 b - - 0 1");
    const chess::Position promotion = position("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    struct Case {
        std::uint16_t move;
        const chess::Position* from;
        std::string uci;
    } cases[] = {
        { packed("e1h1"), &castling, "e1g1" }, { packed("e1a1"), &castling, "e1c1" },
        { packed("e8h8"), &black_castling, "e8g8" }, { packed("e8a8"), &black_castling, "e8c8" },
        { packed("e1h1"), &rook_on_e1, "e1h1" }, // a rook's move stays a rook's move
        { packed("d1a1"), &rook_on_e1, "d1a1" }, { packed("e8a8"), &queen_on_e8, "e8a8" },
        { packed("e2h1"), &castling, "e2h1" }, { packed("d1h1"), &castling, "d1h1" },
        { packed("e7e8", 1), &promotion, "e7e8n" }, { packed("e7e8", 2), &promotion, "e7e8b" },
        { packed("e7e8", 3), &promotion, "e7e8r" }, { packed("e7e8", 4), &promotion, "e7e8q" },
        { packed("e7e8", 0), &promotion, "e7e8" }, { packed("e7e8", 5), &promotion, "e7e8" },
        { packed("e7e8", 6), &promotion, "e7e8" }, { packed("e7e8", 7), &promotion, "e7e8" },
        { static_cast<std::uint16_t>(packed("e2e4") | 0x8000), &castling, "e2e4" }, // bit 15
    };
    for (const Case& c : cases)
        EXPECT_EQ(openings::decode_book_move(c.move, *c.from), c.uci) << c.uci;
}

TEST(BookKeys, CountTheEnPassantFileOnlyForALegalCapture)
{
    // Published keys of the format.
    EXPECT_EQ(chess::polyglot_key(chess::start_position()), 0x463b96181691fc9cull);
    // A capture is possible: the key takes the file (published key after 1.e4 d5 2.e5 f5).
    EXPECT_EQ(chess::polyglot_key(
                  position("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3")),
        0x22a48b5a8e47ff78ull);
    // The pawn beside the double step is pinned against its king on the rank: the published
    // format would still add the file; these keys leave it out, as for a position without
    // any double step, since the capture cannot be played.
    chess::Position pinned = position("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1");
    EXPECT_EQ(chess::polyglot_key(pinned),
        chess::polyglot_key(position("8/8/8/K2pP2r/8/8/8/7k w - - 0 1")));
    // Unpinned, the same double step counts.
    chess::Position free = position("8/8/8/3pP3/8/8/8/K6k w - d6 0 1");
    EXPECT_NE(
        chess::polyglot_key(free), chess::polyglot_key(position("8/8/8/3pP3/8/8/8/K6k w - - 0 1")));
}

// Debian's polyglot builds a book from a game; the reader finds the game's moves under this
// program's keys, also right after a double step that can be taken en passant.
TEST_F(BookFile, ReadsABookThatPolyglotBuilt)
{
    if (!fs::exists("/usr/games/polyglot"))
        GTEST_SKIP() << "Debian's polyglot is not installed";
    fs::path pgn = m_folder / "game.pgn";
    std::ofstream(pgn)
        << "[Event \"t\"]\n[Result \"1-0\"]\n\n1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. Nf3 "
           "e6 5. Bb5+ c6 6. O-O 1-0\n";
    fs::path bin = m_folder / "game.bin";
    std::string command = "/usr/games/polyglot make-book -pgn " + pgn.string() + " -bin "
        + bin.string() + " -min-game 1 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto after = [](std::string_view fen) { return chess::parse_fen(fen).value(); };
    EXPECT_EQ(openings::book_moves_for(bin, chess::start_position()).at(0).uci, "e2e4");
    auto ep = openings::book_moves_for(
        bin, after("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"));
    ASSERT_EQ(ep.size(), 1u);
    EXPECT_EQ(ep[0].uci, "e5f6");
    auto castle = openings::book_moves_for(
        bin, after("rnbqkb1r/pp4pp/2p1pn2/1B1p4/8/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 6"));
    ASSERT_EQ(castle.size(), 1u);
    EXPECT_EQ(castle[0].uci, "e1g1");
}

// Debian's gnuchess book: the start position's candidates equal those of a plain scan of all
// its records, sorted heaviest first in file order.
TEST(GnuchessBook, StartPositionMatchesAScanOfTheRawRecords)
{
    const fs::path path = "/usr/share/games/gnuchess/book.bin";
    if (!fs::exists(path))
        GTEST_SKIP() << "gnuchess-book is not installed";
    std::string bytes = base::read_whole_file(path).value();
    ASSERT_EQ(bytes.size() / 16, 180'358u);
    const chess::Position start = chess::start_position();
    const std::uint64_t key = chess::polyglot_key(start);
    std::vector<BookMove> scanned;
    for (std::size_t i = 0; i + 16 <= bytes.size(); i += 16) {
        PolyglotEntry entry
            = openings::read_entry(reinterpret_cast<const unsigned char*>(&bytes[i]));
        if (entry.key == key)
            scanned.push_back({ openings::decode_book_move(entry.move, start), entry.weight });
    }
    std::stable_sort(scanned.begin(), scanned.end(),
        [](const BookMove& a, const BookMove& b) { return a.weight > b.weight; });
    auto found = openings::book_moves_for(path, start);
    ASSERT_GE(found.size(), 5u);
    EXPECT_EQ(found, scanned);
    // Debian's `polyglot dump-book` gives 1.e4 a share of 39% in this book.
    std::uint64_t total = 0;
    for (const BookMove& move : found)
        total += move.weight;
    EXPECT_EQ(found[0].uci, "e2e4");
    EXPECT_EQ((100 * found[0].weight + total / 2) / total, 39u);
}

TEST_F(BookFile, TrainerListFollowsTheBookPath)
{
    const chess::Position start = chess::start_position();
    std::ostringstream trace;
    std::vector<BookMove> moves = { { "a2a3", 1 } };
    // A book that exists replaces the list.
    std::optional<std::string> path
        = write(book_bytes({ { chess::polyglot_key(start), packed("e2e4"), 5, 0 } })).string();
    openings::refresh_trainer_moves(path, moves, start, m_folder / "none.enc", trace, "Black");
    EXPECT_EQ(moves, (std::vector<BookMove> { { "e2e4", 5 } }));
    EXPECT_TRUE(path);
    // The trace names the book and the side choice before the lookup, and the FEN three times.
    std::vector<std::string> heads;
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);)
        heads.push_back(
            line.substr(0, line.find(" = ") == std::string::npos ? line.size() : line.find(" = ")));
    const std::vector<std::string> expected
        = { "update_trainer_book_moves CALLED", "TRAINER PATH", "USING BIN BOOK: " + *path,
              "AUTO MOVE TRIGGERED", "SIDE", "load_moves_from_bin_book CALLED",
              "LOAD BIN BOOK CALLED", "BOOK PATH", "BOOK FILE EXISTS", "GET_BOOK_MOVES CALLED",
              "BOOK PATH", "FEN", "CURRENT FEN", "FEN", "SIDE", "CASTLING W", "CASTLING B", "EP",
              "DEBUG: Current Position Key: " + fmt::format("{:x}", chess::polyglot_key(start)),
              "DECODED MOVE", "Polyglot moves found: 1", "Trainer moves loaded" };
    EXPECT_EQ(heads, expected);
    EXPECT_NE(trace.str().find("SIDE = Black\n"), std::string::npos);
    trace.str("");
    // A book that has gone: the path is forgotten and the list emptied.
    fs::remove(*path);
    openings::refresh_trainer_moves(path, moves, start, m_folder / "none.enc", trace);
    EXPECT_FALSE(path);
    EXPECT_TRUE(moves.empty());
    // No book and no repertoire file: the list stays as it was.
    moves = { { "a2a3", 1 } };
    openings::refresh_trainer_moves(path, moves, start, m_folder / "none.enc", trace);
    EXPECT_EQ(moves, (std::vector<BookMove> { { "a2a3", 1 } }));
    // A damaged repertoire changes nothing either.
    std::string damaged
        = base::read_whole_file(fs::path(TNK_SOURCE_DIR) / "data/repertoire.enc").value();
    damaged[damaged.size() / 2] ^= 1;
    openings::refresh_trainer_moves(path, moves, start, write(damaged, "damaged.enc"), trace);
    EXPECT_EQ(moves, (std::vector<BookMove> { { "a2a3", 1 } }));
    EXPECT_NE(trace.str().find("Book file not found, resetting path."), std::string::npos);
}

TEST(Repertoire, ShippedBookDeciphersAndAnswersTheStartPosition)
{
    auto file = base::read_whole_file(fs::path(TNK_SOURCE_DIR) / "data/repertoire.enc");
    ASSERT_TRUE(file);
    std::optional<std::string> no_book;
    std::vector<BookMove> moves;
    std::ostringstream trace;
    openings::refresh_trainer_moves(no_book, moves, chess::start_position(),
        fs::path(TNK_SOURCE_DIR) / "data/repertoire.enc", trace);
    std::vector<std::string> ucis;
    for (const BookMove& move : moves)
        ucis.push_back(move.uci);
    for (const char* first : { "e2e4", "d2d4", "c2c4", "g1f3" })
        EXPECT_NE(std::find(ucis.begin(), ucis.end(), first), ucis.end()) << first;
    // Round trip, and refusals: another magic, a cut file, a changed tag.
    std::string book = openings::decipher_repertoire(*file).value();
    EXPECT_EQ(book.size() % 16, 0u);
    auto again = openings::encipher_repertoire(book, std::string(12, 'n'));
    ASSERT_TRUE(again);
    EXPECT_EQ(openings::decipher_repertoire(*again).value(), book);
    EXPECT_FALSE(openings::decipher_repertoire("XXXX" + again->substr(4)));
    EXPECT_FALSE(openings::decipher_repertoire(again->substr(0, 20)));
    std::string bad_tag = *again;
    bad_tag.back() ^= 0x40;
    EXPECT_FALSE(openings::decipher_repertoire(bad_tag));
}

}
