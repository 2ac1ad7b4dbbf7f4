#include "openings/opening_names.h"

#include <unistd.h>
#include <filesystem>
#include <gtest/gtest.h>
#include "base/files.h"
#include "chess/polyglot.h"
#include "chess/uci.h"
#include "model/state.h"
#include "openings/polyglot_book.h"

namespace {
namespace fs = std::filesystem;

// The trainer looks up the position the board's moves lead to.
TEST(TrainerBook, LooksUpThePositionAfterTheBoardsMoves)
{
    fs::path book
        = fs::temp_directory_path() / ("openings-trainer-" + std::to_string(::getpid()) + ".bin");
    chess::Position after_e4 = chess::start_position();
    chess::make_move(after_e4, chess::parse_uci(after_e4, "e2e4").value());
    std::string bytes(16, '\0');
    // 1... c5 (c7c5: from c7 = file 2 rank 6, to c5 = file 2 rank 4) under the key after 1.e4.
    openings::write_entry(
        { chess::polyglot_key(after_e4),
            static_cast<std::uint16_t>(2 | (4 << 3) | (2 << 6) | (6 << 9)), 3, 0 },
        reinterpret_cast<unsigned char*>(bytes.data()));
    ASSERT_TRUE(base::write_file_atomically(book, bytes));

    app::AppState state;
    state.trainer_book_path = book.string();
    state.board.moves.push_back(chess::parse_uci(state.board.start, "e2e4").value());
    openings::update_trainer_book_moves(state);
    EXPECT_EQ(state.trainer_book_moves, (std::vector<openings::BookMove> { { "c7c5", 3 } }));
    fs::remove(book);
}

}
