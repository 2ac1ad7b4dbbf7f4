/*
 * Checks how games get into the library and from there onto the board. Parsed games fill two lists
 * in AppState; loading a row rewinds the board to the start and puts the moves on the redo lists,
 * with labels and side lines beside them. The later tests send messages through app::on(), which
 * wraps the same functions. Some calls return a task, which has to be run before its effect or its
 * message can be seen.
 */
#include "games/game_library.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include "app/library_handlers.h"
#include "app/task_probe.h"
#include "base/files.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "games/pgn_reading.h"
#include "model/state.h"
#include "runtime/channel.h"

namespace {
using app::Message;
using games::PgnGame;

const std::filesystem::path fixtures = std::filesystem::path(TNK_TEST_DIR) / "pgn";

std::vector<PgnGame> fixture_games()
{
    return games::parse_pgn_games(base::read_whole_file(fixtures / "library.pgn").value());
}

// The library's games: 0 the Opera game (33 moves), 1 a game with a comment and a side line,
// 2 three moves, 3 the scholar's mate, 4 a promotion.
app::AppState library_state()
{
    app::AppState state;
    games::set_game_library(state, fixture_games());
    return state;
}

// Plays the moves from the start position. Each SAN is read in the position reached so far, so
// their order matters, and value() throws on one that cannot be read.
chess::Position after(const std::vector<std::string>& moves)
{
    chess::Position position = chess::start_position();
    for (const std::string& san : moves)
        chess::make_move(position, chess::parse_san(position, san).value());
    return position;
}

TEST(GameLibrary, SetStoresTheListInBothLists)
{
    app::AppState state = library_state();
    EXPECT_EQ(state.library_games.size(), 5u);
    EXPECT_EQ(state.library_filtered, state.library_games);
}

TEST(GameLibrary, LoadsAGameRewoundWithBookLabels)
{
    app::AppState state = library_state();
    state.mode = board::PlayMode::Puzzle;
    // Traces of earlier play in the fields that a load must clear, so that one left alone shows up
    // below.
    state.user_arrows = { { 12, 28 } };
    state.hint_arrow = app::SquarePair { 1, 18 };
    state.last_move = { 12, 28 };
    state.engine_eval_text = "0.35";
    state.engine_best_move = "e2e4";
    state.san_moves = { "d4" };

    auto task = games::load_library_game(state, 0);
    EXPECT_TRUE(task.is_none()); // no engine runs

    EXPECT_EQ(state.mode, board::PlayMode::Classroom);
    EXPECT_EQ(state.panel_tab, views::PanelTab::Notation);
    EXPECT_TRUE(state.user_arrows.empty());
    EXPECT_FALSE(state.hint_arrow);
    EXPECT_FALSE(state.last_move.first);
    EXPECT_EQ(state.engine_eval_text, "");
    EXPECT_EQ(state.engine_best_move, "");
    EXPECT_EQ(state.engine_fen, chess::start_fen);

    // The start position is shown and every move waits to be redone, the first one last.
    EXPECT_TRUE(state.board.moves.empty());
    EXPECT_EQ(state.history, std::vector { chess::start_position() });
    EXPECT_TRUE(state.san_moves.empty());
    EXPECT_EQ(state.eval_history, std::vector { 0.0f });
    // The redo lists are stacks with the next move at the back. Ply k of 33 stands at index 33 -
    // k: "e4" at 32, "Rd8#" at 0, and castling, White's twelfth move and so ply 23, at 10.
    ASSERT_EQ(state.redo_history.size(), 33u);
    EXPECT_EQ(state.redo_san_moves.size(), 33u);
    EXPECT_EQ(state.redo_english_san_moves.size(), 33u);
    EXPECT_EQ(state.redo_eval_history, std::vector<float>(33, 0.0f));
    EXPECT_EQ(state.redo_history.back(), after({ "e4" }));
    EXPECT_EQ(state.redo_san_moves.back(), "e4");
    EXPECT_EQ(state.redo_history.front(), after(state.library_filtered[0].moves));
    EXPECT_EQ(state.redo_english_san_moves.front(), "Rd8#");
    EXPECT_EQ(state.redo_english_san_moves[33 - 23], "0-0-0");

    std::map<std::size_t, std::string> book;
    // Keys count plies from 0, so ten labels reach to Black's fifth move. The whole map is
    // compared, so an eleventh label would fail.
    for (std::size_t i = 0; i < 10; ++i)
        book[i] = "📖 Book";
    EXPECT_EQ(state.review, book);
    EXPECT_TRUE(state.variation_map.empty());
}

TEST(GameLibrary, ShortGamesAndCommentedGames)
{
    app::AppState state = library_state();
    games::load_library_game(state, 3);
    // Seven plies are fewer than the ten that can be labelled, so the labels end with the last
    // move, key 6.
    EXPECT_EQ(state.review.size(), 7u); // a label for each of its seven moves
    EXPECT_EQ(state.review.rbegin()->first, 6u);

    games::load_library_game(state, 1);
    // The state still held the seven labels of the game before. A game with a comment of its own
    // gets that comment and no book labels, though it has ten plies.
    EXPECT_EQ(state.review,
        (std::map<std::size_t, std::string> { { 0, "The most popular first move." } }));
    // The side line is kept as text under the ply it replaces, key 1 being Black's first move.
    EXPECT_EQ(state.variation_map.at(1), "1... c5 2. Nf3 d6 (2... Nc6) 3. d4 {Open Sicilian}");
    EXPECT_EQ(state.redo_san_moves.size(), 10u);
}

TEST(GameLibrary, PromotionsInBothLanguages)
{
    // The translated piece letters are read from the working directory, as the program does.
    std::filesystem::current_path(TNK_SOURCE_DIR "/data");
    app::AppState state = library_state();
    state.lang = app::Language::French;
    games::load_library_game(state, 4);
    ASSERT_EQ(state.redo_english_san_moves.size(), 9u);
    // Nine plies end with White's fifth move, which is at the front of the reversed lists.
    EXPECT_EQ(state.redo_english_san_moves.front(), "bxa8=Q");
    EXPECT_EQ(state.redo_san_moves.front(), "bxa8=D"); // the French letter of the queen
}

TEST(GameLibrary, RowPastTheListChangesNothing)
{
    app::AppState state = library_state();
    state.san_moves = { "e4" };
    state.mode = board::PlayMode::Engine;
    // The five games have rows 0 to 4, so 5 is the first row past the end. Moves and mode stay, so
    // the row has to be checked before anything is reset.
    EXPECT_TRUE(games::load_library_game(state, 5).is_none());
    EXPECT_EQ(state.san_moves, std::vector<std::string> { "e4" });
    EXPECT_EQ(state.mode, board::PlayMode::Engine);
}

TEST(GameLibrary, MasterGameTextHasNoLabels)
{
    app::AppState state;
    state.review = { { 0, "Best Move" } };
    state.variation_map = { { 2, "2. d4" } };
    state.last_move = { 12, 28 };
    state.engine_eval_text = "0.35";

    games::load_pgn_text(state, "junk that holds no game");
    EXPECT_EQ(state.review.size(), 1u); // nothing changed

    // Only the first of the two games is loaded, and its comment gives no label. Unlike
    // load_library_game(), this path keeps the last move and the engine text, but it still empties
    // the labels and side lines.
    games::load_pgn_text(state,
        "[Event \"Masters\"]\n[Result \"0-1\"]\n\n1. d4 {a comment} Nf6 2. c4 e6 0-1\n\n"
        "[Event \"Second\"]\n\n1. e4 *");
    EXPECT_EQ(state.result_label, "0-1");
    EXPECT_EQ(state.redo_english_san_moves, (std::vector<std::string> { "e6", "c4", "Nf6", "d4" }));
    EXPECT_TRUE(state.review.empty());
    EXPECT_TRUE(state.variation_map.empty());
    EXPECT_EQ(state.last_move.first, 12);
    EXPECT_EQ(state.engine_eval_text, "0.35");
    EXPECT_EQ(state.mode, board::PlayMode::Classroom);
}

TEST(GameLibrary, RunningEngineIsToldTheStartPosition)
{
    app::AppState state = library_state();
    auto [sender, receiver] = runtime::channel<std::string>(4);
    state.engine_sender = sender;
    state.engine_off = false;
    // The channel takes the place of a running engine. The task is run to its end first, as
    // receive_for() with zero wait finds the text only if it has been sent by then.
    auto message = app_test::run_single(games::load_library_game(state, 2));
    ASSERT_TRUE(message);
    EXPECT_EQ(receiver.receive_for(std::chrono::milliseconds(0)), std::string(chess::start_fen));

    state.engine_off = true; // switched off: nothing is sent
    EXPECT_TRUE(games::load_library_game(state, 2).is_none());
}

class LibraryFileTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("tnk_library_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(LibraryFileTest, OpensAFileForTheLibrary)
{
    app::AppState state;
    auto games = games::load_pgn_file(state, (fixtures / "library.pgn").string());
    ASSERT_TRUE(games);
    EXPECT_EQ(games->size(), 5u);
    EXPECT_EQ(state.library_pgn_text, base::read_whole_file(fixtures / "library.pgn").value());

    std::string many;
    for (int i = 0; i < 3500; ++i)
        many += "[Event \"G\"]\n\n1. e4 *\n";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the next line reads it. Of the 3500 games 3000 are kept: going over the limit cuts the list
    // and is no failure.
    std::ofstream(dir / "many.pgn") << many;
    EXPECT_EQ(games::load_pgn_file(state, (dir / "many.pgn").string())->size(), 3000u);
}

TEST_F(LibraryFileTest, UnreadableFilesLeaveTheLibrary)
{
    app::AppState state = library_state();
    state.library_pgn_text = "kept";
    // No path means that no file was chosen, which leaves the status empty. The two files after it
    // fail, and each puts its own name there.
    EXPECT_FALSE(games::load_pgn_file(state, std::nullopt));
    EXPECT_EQ(state.status, "");

    EXPECT_FALSE(games::load_pgn_file(state, (fixtures / "latin1.pgn").string()));
    EXPECT_NE(state.status.find("latin1.pgn"), std::string::npos);
    EXPECT_FALSE(games::load_pgn_file(state, (dir / "missing.pgn").string()));
    EXPECT_NE(state.status.find("missing.pgn"), std::string::npos);
    EXPECT_EQ(state.library_pgn_text, "kept");
    EXPECT_EQ(state.library_games.size(), 5u);
}

TEST(LibraryHandlers, SelectingARowLoadsItWithItsLabels)
{
    app::AppState state = library_state();
    app::on(state, Message::LibraryGameSelected { 2 });
    EXPECT_EQ(state.white_label, "Unknown (2100)");
    EXPECT_EQ(state.black_label, "Cole, Ann");
    EXPECT_EQ(state.result_label, "1/2-1/2");
    EXPECT_EQ(state.redo_san_moves.size(), 3u);
    EXPECT_EQ(state.mode, board::PlayMode::Classroom);

    // A row past the list keeps the labels; the board still goes to Classroom and Notation.
    app::AppState past = library_state();
    // The handler itself has to set mode and tab here, as load_library_game() does nothing for
    // such a row.
    app::on(past, Message::LibraryGameSelected { 7 });
    EXPECT_EQ(past.white_label, "White Player");
    EXPECT_EQ(past.mode, board::PlayMode::Classroom);
    EXPECT_EQ(past.panel_tab, views::PanelTab::Notation);
}

TEST(LibraryHandlers, PastedTextAndFileChoiceFillTheLibrary)
{
    app::AppState state;
    // No tags are needed: the result 1-0 ends the first game, so the text holds two.
    app::on(state, Message::LibraryPgnTextChanged { "1. e4 e5 1-0\n1. d4 *" });
    // Filling the lists takes two steps: on() returns a task, and the GamesLoaded message it
    // yields has to go back into on().
    auto loaded = app_test::run_single(app::on(state, Message::PasteAndAnalyze {}));
    ASSERT_TRUE(loaded);
    auto* games_loaded = std::get_if<Message::GamesLoaded>(&loaded->kind);
    ASSERT_TRUE(games_loaded);
    EXPECT_EQ(games_loaded->games.size(), 2u);
    app::on(state, std::move(*games_loaded));
    EXPECT_EQ(state.library_filtered.size(), 2u);
    EXPECT_EQ(state.library_games.size(), 2u);

    app::on(state, Message::PgnFileChosen { std::nullopt });
    EXPECT_EQ(state.library_games.size(), 2u);
    // A chosen file fills the lists at once, without a second message, and replaces the two pasted
    // games.
    app::on(state, Message::PgnFileChosen { (fixtures / "library.pgn").string() });
    EXPECT_EQ(state.library_games.size(), 5u);

    app::on(state, Message::LibrarySearchChanged { "morphy" });
    EXPECT_EQ(state.library_search, "morphy");
}

}
