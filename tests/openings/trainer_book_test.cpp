/*
 * Covers the trainer's book lookup and the list of book files it can choose from. The lookup test
 * writes a book with one entry, puts its path and one move into the application state, and expects
 * the update call to store the reply in that same state. The list tests scan a folder, store the
 * result in the state, and then turn labels back into paths through it.
 */
#include "openings/opening_names.h"

#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <filesystem>
#include <gtest/gtest.h>
#include "base/files.h"
#include "chess/polyglot.h"
#include "chess/uci.h"
#include "model/state.h"
#include "openings/polyglot_book.h"
#include "openings/start_data.h"
#include "openings/trainer_book.h"

namespace {
namespace fs = std::filesystem;

// The trainer looks up the position the board's moves lead to.
TEST(TrainerBook, LooksUpThePositionAfterTheBoardsMoves)
{
    fs::path book
        = fs::temp_directory_path() / ("openings-trainer-" + std::to_string(::getpid()) + ".bin");
    chess::Position after_e4 = chess::start_position();
    chess::make_move(after_e4, chess::parse_uci(after_e4, "e2e4").value());
    // A Polyglot entry takes 16 bytes, and write_entry gets a bare pointer with no length, so the
    // string must have its full size first. The move below packs to 2 + 32 + 128 + 3072 = 3234.
    std::string bytes(16, '\0');
    // 1... c5 (c7c5: from c7 = file 2 rank 6, to c5 = file 2 rank 4) under the key after 1.e4.
    openings::write_entry(
        { chess::polyglot_key(after_e4),
            static_cast<std::uint16_t>(2 | (4 << 3) | (2 << 6) | (6 << 9)), 3, 0 },
        reinterpret_cast<unsigned char*>(bytes.data()));
    ASSERT_TRUE(base::write_file_atomically(book, bytes));

    app::AppState state;
    state.trainer_book_path = book.string();
    // Only the move list changes; board.start stays the initial position. A lookup under the start
    // position's key would miss the book's single entry and leave the list empty.
    state.board.moves.push_back(chess::parse_uci(state.board.start, "e2e4").value());
    openings::update_trainer_book_moves(state);
    EXPECT_EQ(state.trainer_book_moves, (std::vector<openings::BookMove> { { "c7c5", 3 } }));
    fs::remove(book);
}

}

namespace {

TEST(BookList, SizeTexts)
{
    // A size moves to the next unit only above the boundary: 1048576 bytes still reads as 1024.00
    // KB, and one byte more gives 1.00 MB.
    const std::pair<std::uintmax_t, const char*> cases[] = {
        { 2048, "2.00 KB" },
        { 1048576, "1024.00 KB" },
        { 1048577, "1.00 MB" },
        { 3145728, "3.00 MB" },
        { 1073741824, "1024.00 MB" },
        { 1073741825, "1.00 GB" },
    };
    for (auto [bytes, text] : cases)
        EXPECT_EQ(openings::book_size_text(bytes), text) << bytes;
}

// Which entries of a folder are books, with the file each label stands for.
TEST(BookList, ListsBinEntriesInAnyCaseAndMapsLabelsToTheirFiles)
{
    fs::path folder
        = fs::temp_directory_path() / ("openings-book-list-" + std::to_string(::getpid()));
    // Leftovers of an earlier run under the same process id would show up in the listing.
    fs::remove_all(folder);
    // Makes a directory whose name ends in .bin, which the listing is expected to include.
    fs::create_directories(folder / "f.bin");
    // The rejected names end in another extension or have none; ".bin" counts as a bare file name
    // without an extension. Each file has 32 bytes, and 32 / 1024 = 0.03125 gives "0.03 KB".
    for (const char* name :
        { "A.BIN", "b.Bin", "c.bin.bak", "d.binx", ".bin", "e", "Sicilian (Najdorf).bin" })
        ASSERT_TRUE(base::write_file_atomically(folder / name, std::string(32, 'x')));
    // The size of a directory depends on the file system, so its label is built from stat and not
    // written out.
    struct stat folder_info { };
    ASSERT_EQ(::stat((folder / "f.bin").c_str(), &folder_info), 0);

    // The map makes the comparison independent of the order in which the folder is read.
    std::map<std::string, fs::path> listed;
    for (const auto& book : openings::list_book_files(folder))
        listed[book.label] = book.path;
    const std::string folder_label = "f (" + openings::book_size_text(folder_info.st_size) + ")";
    EXPECT_EQ(listed,
        (std::map<std::string, fs::path> {
            { "A (0.03 KB)", folder / "A.BIN" },
            { "b (0.03 KB)", folder / "b.Bin" },
            { "Sicilian (Najdorf) (0.03 KB)", folder / "Sicilian (Najdorf).bin" },
            { folder_label, folder / "f.bin" },
        }));
    EXPECT_TRUE(openings::list_book_files(folder / "missing").empty());

    // A listed label names its own file; any other text names "bin/{name}.bin".
    app::AppState state;
    openings::set_book_list(state, openings::list_book_files(folder));
    EXPECT_EQ(state.filtered_book_files, state.book_files);
    // A listed label keeps the file's real folder and the case of its extension. For other text,
    // blanks at the ends and a closing part in parentheses are cut, even when that part is no
    // size: "Sicilian (Najdorf)" gives "bin/Sicilian.bin".
    const std::pair<std::string, std::string> paths[] = {
        { "Sicilian (Najdorf) (0.03 KB)", (folder / "Sicilian (Najdorf).bin").string() },
        { "A (0.03 KB)", (folder / "A.BIN").string() },
        { "My Book (2.50 MB)", "bin/My Book.bin" },
        { "Sicilian (Najdorf)", "bin/Sicilian.bin" },
        { "  Plain book \t", "bin/Plain book.bin" },
    };
    for (const auto& [label, path] : paths)
        EXPECT_EQ(openings::book_path_of_label(state, label), path) << label;
    fs::remove_all(folder);
}

}
