// The data files read at start: openings.json, the explorer cache, the book list, the
// opening-name map and the player ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "openings/start_data.h"

namespace {

TEST(OpeningLibrary, ReadsEntriesAndRefusesTrailingText)
{
    // The space before the document and the newline after it are accepted; only other text after
    // the closing brace is refused, as the x below shows.
    auto list = openings::read_opening_library(
        " {\"openings\": [{\"name\": \"Italian\", \"moves\": [\"e4\", \"e5\", \"Nf3\"]}]}\n");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].name, "Italian");
    EXPECT_EQ((*list)[0].moves, (std::vector<std::string> { "e4", "e5", "Nf3" }));

    EXPECT_FALSE(openings::read_opening_library("{\"openings\": []}x"));
    // An entry without moves refuses the whole text instead of being skipped, so a caller gets a
    // full list or none.
    EXPECT_FALSE(openings::read_opening_library("{\"openings\": [{\"name\": \"No moves\"}]}"));
    EXPECT_FALSE(openings::read_opening_library(""));
}

TEST(MasterCache, ValidTextOrNothing)
{
    auto cache = openings::master_cache_from_json(
        R"({"k": {"white": 1, "draws": 2, "black": 3, "moves": [], "topGames": []}})");
    ASSERT_TRUE(cache);
    ASSERT_EQ(cache->count("k"), 1u);
    EXPECT_EQ(cache->at("k").draws, 2u);
    // Both texts are valid JSON of the wrong shape: a list at the top, then a number where an
    // answer object belongs.
    EXPECT_FALSE(openings::master_cache_from_json("[1, 2]"));
    EXPECT_FALSE(openings::master_cache_from_json("{\"k\": 5}"));
}

TEST(MasterCache, KeepsTheLaterAnswerOfAPositionGivenTwice)
{
    // Builds answers that differ only in the white count, so that count tells which copy was kept.
    auto answer = [](int white) {
        return R"({"white": )" + std::to_string(white)
            + R"(, "draws": 0, "black": 0, "moves": [], "opening": null, "topGames": []})";
    };
    // The key k comes with 1 and then 3, with j between them. Two entries must remain, k holding 3
    // and j untouched at 2.
    auto cache = openings::master_cache_from_json(
        "{\"k\": " + answer(1) + ", \"j\": " + answer(2) + ", \"k\": " + answer(3) + "}");
    ASSERT_TRUE(cache);
    ASSERT_EQ(cache->size(), 2u);
    EXPECT_EQ(cache->at("k").white, 3u);
    EXPECT_EQ(cache->at("j").white, 2u);
    // Inside an answer a repeated key breaks the answer, and with it the whole file.
    EXPECT_FALSE(openings::master_cache_from_json(
        R"({"k": {"white": 1, "white": 2, "draws": 0, "black": 0, "moves": [], "topGames": []}})"));
}

TEST(BookList, LabelsBinFilesWithTheirSize)
{
    auto folder = std::filesystem::temp_directory_path() / "tnk_book_list_test";
    // The folder has a fixed name, so files left by a run that stopped early would show up as
    // extra labels.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto write = [&](const char* name, std::size_t size) {
        // The stream is a temporary that closes at the end of the statement, so the full size is
        // on disk before the folder is listed.
        std::ofstream(folder / name, std::ios::binary) << std::string(size, 'x');
    };
    write("small.bin", 2048);
    // 3145728 is 3 * 1048576, hence 3.00 MB. The upper-case extension must match as well and is
    // cut from the label like the lower-case one.
    write("Large.BIN", 3145728);
    write("notes.txt", 10);
    std::vector<std::string> labels;
    for (const auto& book : openings::list_book_files(folder))
        labels.push_back(book.label);
    // Sorting makes the check independent of the order in which the folder is listed; "Large"
    // comes first because capitals sort before small letters.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string> { "Large (3.00 MB)", "small (2.00 KB)" }));
    // Exactly 1024 * 1024 bytes still reads as KB, while the next line is one byte over 1024 *
    // 1024 * 1024 and reads as GB.
    EXPECT_EQ(openings::book_size_text(1048576), "1024.00 KB");
    EXPECT_EQ(openings::book_size_text(1073741825), "1.00 GB");
    EXPECT_TRUE(openings::list_book_files(folder / "missing").empty());
    std::filesystem::remove_all(folder);
}

TEST(OpeningNames, LabelsKeysAndOrder)
{
    // Each line holds moves, name and variation between bars. The first two give the same moves,
    // the second ends in a carriage return that must not reach its label, and the last has no bar
    // and must do no harm.
    auto names = openings::build_opening_names("e4 e5 Nf3 Nc6 Bc4|Italian game|\n"
                                               "e4 e5 Nf3 Nc6 Bc4|Giuoco game|Pianissimo\r\n"
                                               "d4 Qxh7|Broken Opening|\n"
                                               "e4 c5|Sicilian defence|Open game line\n"
                                               "c4|English opening| \n"
                                               "only one field\n");
    const std::string italian = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq";
    // This key has four FEN fields: placement, side to move, castling rights and en passant
    // square. The move counters are left out.
    EXPECT_EQ(names.at(italian + " -"), "Giuoco | Pianissimo"); // the later line wins
    // Under the shorter key, placement and side only, the same position keeps the first line's
    // label, although the second line names it too.
    EXPECT_EQ(names.at("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b"), "Italian");
    // The c6 square is part of the key after the double step c7-c5, even though no white pawn can
    // capture there.
    EXPECT_EQ(names.at("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6"),
        "Sicilian | Open game line"); // the variation keeps its own text
    // A variation of one space is not empty, so the separator is still written, followed by that
    // space: two spaces end the label.
    EXPECT_EQ(names.at("rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b"), "English |  ");
    for (const auto& [key, label] : names)
        EXPECT_EQ(label.find("Broken"), std::string::npos) << key; // illegal SAN adds nothing

    // The trailing word is dropped only in lower case: "Italian game" became "Italian" above, but
    // GAME stays.
    auto cased = openings::build_opening_names("e4|King's Pawn GAME|\n");
    EXPECT_EQ(cased.begin()->second, "King's Pawn GAME");
}

TEST(PlayerIds, ExactlyTwoParts)
{
    EXPECT_EQ(openings::read_player_ids("alice,bob"),
        (std::pair<std::string, std::string> { "alice", "bob" }));
    // A wrong number of parts gives two empty strings, not a half-filled pair: "alice" alone does
    // not end up as the first id.
    EXPECT_EQ(openings::read_player_ids("alice"), (std::pair<std::string, std::string> {}));
    EXPECT_EQ(openings::read_player_ids("a,b,c"), (std::pair<std::string, std::string> {}));
}

}
