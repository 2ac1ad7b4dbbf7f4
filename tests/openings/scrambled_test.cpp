/*
 * Round-trips text through the scrambler, reads scrambled files back from a temporary folder, and
 * splits and replays the table of named openings. The file reader unscrambles first and checks for
 * UTF-8 afterwards, so the tests scramble their text before writing it and compare the result with
 * the plain text. The table tests go from raw text to fields, then from the first field to moves
 * made on a board.
 */
#include "openings/scrambled.h"

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <gtest/gtest.h>
#include "base/files.h"
#include "base/utf8.h"
#include "chess/position.h"
#include "chess/san.h"

namespace {
namespace fs = std::filesystem;

TEST(Scramble, IsItsOwnInverseAndRepeatsEveryFifteenBytes)
{
    EXPECT_EQ(openings::scramble(""), "");
    std::string text(40, 'a');
    std::string scrambled = openings::scramble(text);
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(openings::scramble(scrambled), text);
    // With one repeated letter, any difference between output bytes comes from the key alone. The
    // 40 letters hold two full periods of 15 to compare, and the next check rules out a key of one
    // repeated byte.
    EXPECT_EQ(scrambled.substr(0, 15), scrambled.substr(15, 15)); // byte 15 uses key byte 0
    EXPECT_NE(scrambled.substr(0, 15), std::string(15, scrambled[0]));
}

TEST(Scramble, ReadsBackOnlyUtf8Files)
{
    fs::path folder
        = fs::temp_directory_path() / ("openings-scrambled-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Returns the path so that a write can sit inside the read call. It uses EXPECT because a
    // gtest ASSERT cannot return from a lambda that yields a value.
    auto write = [&](const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(base::write_file_atomically(folder / name, bytes));
        return folder / name;
    };
    std::string pgn = "[Event \"Café\"]\n1. e4 e5 *\n";
    EXPECT_EQ(openings::read_scrambled_file(write("games.dat", openings::scramble(pgn))), pgn);
    EXPECT_EQ(openings::read_scrambled_file(write("empty.dat", "")), "");
    // Mostly text, one byte that is not UTF-8 once unscrambled.
    std::string broken = pgn + "\xC3(";
    // 0xC3 opens a two-byte sequence and "(" is no continuation byte, so the whole file is refused
    // despite its valid start.
    EXPECT_FALSE(openings::read_scrambled_file(write("broken.dat", openings::scramble(broken))));
    EXPECT_FALSE(openings::read_scrambled_file(folder / "missing.dat"));
    // Only a regular file within the size limit is read: a FIFO would block, a device or an
    // oversized file would fill the memory.
    ASSERT_EQ(::mkfifo((folder / "pipe.dat").c_str(), 0600), 0);
    fs::resize_file(write("huge.dat", ""), openings::max_scrambled_file_size + 1); // sparse
    EXPECT_EQ(
        openings::read_scrambled_file(folder / "pipe.dat").error().message, "not a regular file");
    EXPECT_EQ(openings::read_scrambled_file("/dev/zero").error().message, "not a regular file");
    EXPECT_EQ(openings::read_scrambled_file(folder / "huge.dat").error().message,
        "the file is larger than 256 MiB");
    fs::remove_all(folder);

    // A cut-off sequence gives one replacement character per byte: E2 82 becomes two. The literal
    // is split because "b" would otherwise be read as part of the hex escape.
    EXPECT_EQ(base::to_valid_utf8("a\xFF"
                                  "b\xE2\x82"),
        "a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(base::is_valid_utf8("\xF0\x9F\x8F\x86 \xE2\x82\xAC"));
    // In order: an overlong "/", the surrogate U+D800, U+110000 just past the last code point, and
    // a cut-off sequence.
    for (const char* bad : { "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82" })
        EXPECT_FALSE(base::is_valid_utf8(bad));
}

TEST(OpeningTable, SplitsLinesAndFields)
{
    // Lines without a "|" are dropped, the carriage return is removed, and a closing "|" yields an
    // empty last field.
    auto lines = openings::opening_table_fields("e4|King's Pawn|\r\nnothing\n\nd4 d5|QGD|x|y\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<std::string_view> { "e4", "King's Pawn", "" }));
    EXPECT_EQ(lines[1], (std::vector<std::string_view> { "d4 d5", "QGD", "x", "y" }));
}

// Every line of the built-in table names a move sequence that plays from the start position.
TEST(OpeningTable, BuiltInLinesReplay)
{
    // The fields are string views, so the table text stays in a named variable while they are
    // read.
    std::string table = openings::embedded_opening_table();
    auto lines = openings::opening_table_fields(table);
    ASSERT_GT(lines.size(), 3000u);
    for (const auto& fields : lines) {
        ASSERT_EQ(fields.size(), 3u);
        chess::Position position = chess::start_position();
        std::string_view moves = fields[0];
        while (!moves.empty()) {
            std::size_t blank = moves.find(' ');
            // SAN is read against the current position, so each move must be made before the next
            // is parsed. For the last move, find gives npos: substr takes the rest and the loop
            // ends.
            auto move = chess::parse_san(position, moves.substr(0, blank));
            ASSERT_TRUE(move) << fields[0];
            chess::make_move(position, *move);
            moves = blank == std::string_view::npos ? std::string_view {} : moves.substr(blank + 1);
        }
    }
    EXPECT_EQ(lines[0][0], "Nh3");
    EXPECT_EQ(lines[0][1], "Amar Opening");
}

}
