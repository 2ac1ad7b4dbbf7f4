// The play modes as a user goes through them, end to end: every action is the message its
// widget sends (a square click, a mode radio, the side picker, a dialog's answer), the program's
// loop runs the tasks and the engine stream, and the engine is Debian's stockfish.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "app/program_loop.h"
#include "app/settings.h"
#include "app/temp_home.h"
#include "board/game_record.h"
#include "board/move_text.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "model/message.h"
#include "model/state.h"
#include "openings/polyglot_book.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::Message;
using app_test::ProgramLoop;
using board::PlayMode;

const char* const stockfish = "/usr/games/stockfish";
const char* const gnuchess_book = "/usr/share/games/gnuchess/book.bin";

Message click(const char* square)
{
    return Message::SquareClicked { static_cast<app::Square>(*chess::parse_square(square)) };
}

// A move as the user makes it: the piece's square, then the target's.
void move(ProgramLoop& loop, const char* from, const char* to)
{
    loop.send(click(from));
    loop.send(click(to));
}

chess::Position board_position(const app::AppState& state)
{
    return board::current_position(state.board);
}

std::string engine_fen(const app::AppState& state)
{
    return board::fix_fen_en_passant(chess::to_fen(board_position(state)));
}

bool legal(const chess::Position& position, const std::string& uci)
{
    return chess::parse_uci(position, uci).has_value();
}

// The first move of each reported line ("0.35 | e2e4 e7e5 ..."); empty lines are skipped.
std::vector<std::string> first_moves(const std::vector<std::string>& lines)
{
    std::vector<std::string> moves;
    for (const std::string& line : lines) {
        auto bar = line.find(" | ");
        if (bar == std::string::npos)
            continue;
        std::string rest = line.substr(bar + 3);
        moves.push_back(rest.substr(0, rest.find(' ')));
    }
    return moves;
}

// Debian's stockfish behind a script that keeps a copy of every command the engine is given.
struct RecordedEngine {
    fs::path path;
    RecordedEngine()
    {
        path = app_test::fresh_folder("engine") / "stockfish";
        std::ofstream(path) << "#!/bin/bash\n"
                               "exec < <(exec tee -a \"$0.log\")\n"
                               "exec "
                            << stockfish << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    // The FEN of the last "position fen" command the engine read.
    std::string last_position() const
    {
        std::ifstream log(path.string() + ".log");
        std::string last;
        for (std::string line; std::getline(log, line);)
            if (line.starts_with("position fen "))
                last = line.substr(13);
        return last;
    }
};

bool has_sender(const app::AppState& state)
{
    return state.engine_sender.has_value();
}

// The game's lists agree with each other and with the board.
void expect_record_in_step(const app::AppState& state)
{
    auto fault = board::record_fault(state);
    EXPECT_FALSE(fault) << *fault;
}

// Engine mode against stockfish, from a new user's first choices: the engine's path picked in
// the settings, the mode radio, the side picker.
struct EngineModeGame : testing::Test {
    std::optional<ProgramLoop> loop;

    void SetUp() override
    {
        if (!fs::exists(stockfish))
            GTEST_SKIP() << "stockfish is not installed (scripts/packages.sh installs it)";
        auto state = app_test::new_state();
        state.settings.play_sound = false;
        loop.emplace(std::move(state));
        loop->send(Message::EnginePathChosen { std::string(stockfish) });
    }

    void start(views::SideOption side)
    {
        loop->send(Message::ModeSelected { PlayMode::Engine });
        loop->send(Message::SideSelected { side });
        ASSERT_FALSE(loop->state().engine_off);
    }

    // Waits for the engine's reply: the game has `moves` moves and the human is to move.
    bool engine_reaches(std::size_t moves, std::chrono::milliseconds limit)
    {
        return loop->run_until(
            [moves](const app::AppState& s) { return s.history.size() == moves + 1; }, limit);
    }
};

TEST_F(EngineModeGame, AsWhiteTheEngineAnswersTheFirstMove)
{
    start(views::SideOption::White);
    ASSERT_TRUE(loop->run_until(has_sender, 10s)) << "the engine did not start";
    auto asked = std::chrono::steady_clock::now();
    move(*loop, "e2", "e4");
    ASSERT_EQ(loop->state().history.size(), 2u) << loop->state().status;
    ASSERT_TRUE(engine_reaches(2, 10s)) << "no reply to 1.e4 within 10 s";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    const app::AppState& s = loop->state();
    EXPECT_EQ(board_position(s).side_to_move(), chess::Color::White);
    EXPECT_EQ(s.english_san_moves.front(), "e4");
    expect_record_in_step(s);
    // The engine does not move for the human afterwards.
    loop->run_for(1s);
    EXPECT_EQ(loop->state().history.size(), 3u);
}

TEST_F(EngineModeGame, AsBlackTheEngineOpens)
{
    start(views::SideOption::Black);
    ASSERT_TRUE(engine_reaches(1, 10s)) << "the engine did not open within 10 s";
    EXPECT_EQ(board_position(loop->state()).side_to_move(), chess::Color::Black);
    expect_record_in_step(loop->state());
}

// The user takes a move back while the engine thinks about it, then plays it again: the engine
// never moves on the human's turn, answers the redone move, and the review covers the game.
TEST_F(EngineModeGame, TakebackAndRedoWhileItThinksThenReview)
{
    start(views::SideOption::White);
    ASSERT_TRUE(loop->run_until(has_sender, 10s));
    move(*loop, "e2", "e4");
    ASSERT_TRUE(engine_reaches(2, 10s));
    move(*loop, "d2", "d3"); // legal after any first reply
    ASSERT_EQ(loop->state().history.size(), 4u);
    loop->send(Message::TakebackMove {});
    EXPECT_EQ(loop->state().history.size(), 3u);
    EXPECT_EQ(loop->state().redo_history.size(), 1u);
    // The search about 2.d3 may still report: its move is not played on White's turn.
    loop->run_for(1500ms);
    EXPECT_EQ(loop->state().history.size(), 3u);
    EXPECT_EQ(board_position(loop->state()).side_to_move(), chess::Color::White);
    expect_record_in_step(loop->state());

    loop->send(Message::RedoMove {});
    EXPECT_EQ(loop->state().english_san_moves.back(), "d3");
    ASSERT_TRUE(engine_reaches(4, 10s)) << "no reply to the redone 2.d3";
    const app::AppState& s = loop->state();
    EXPECT_TRUE(s.redo_history.empty());
    expect_record_in_step(s);

    loop->send(Message::StopEngine { false });
    loop->send(Message::ReviewGame {});
    ASSERT_TRUE(loop->state().reviewing);
    ASSERT_TRUE(loop->run_until([](const app::AppState& s) { return !s.reviewing; }, 120s));
    EXPECT_EQ(loop->state().review.size(), 4u);
    EXPECT_EQ(loop->state().status.rfind("Review Complete! White: ", 0), 0u)
        << loop->state().status;
    expect_record_in_step(loop->state());
}

// Classroom with the engine switched on: after 1.e4 c5, played by clicks, the engine was given
// the board's position and its lines start with moves of that position.
TEST(ClassroomEngine, AnalysesThePositionOnTheBoard)
{
    if (!fs::exists(stockfish))
        GTEST_SKIP() << "stockfish is not installed (scripts/packages.sh installs it)";
    RecordedEngine engine;
    auto state = app_test::new_state();
    state.settings.play_sound = false;
    ProgramLoop loop(std::move(state));
    loop.send(Message::EnginePathChosen { engine.path.string() });
    loop.send(Message::ToggleMasterMoves {}); // the explorer off: nothing reaches the network
    loop.send(Message::ModeSelected { PlayMode::Classroom });
    loop.send(Message::StartEngine {});
    ASSERT_TRUE(loop.run_until(has_sender, 10s)) << "the engine did not start";
    move(loop, "e2", "e4");
    move(loop, "c7", "c5");
    ASSERT_EQ(loop.state().english_san_moves, (std::vector<std::string> { "e4", "c5" }));

    std::string fen = engine_fen(loop.state());
    chess::Position position = board_position(loop.state());
    auto analysed = [&](const app::AppState& s) {
        auto moves = first_moves(s.engine_lines);
        if (moves.empty() || engine.last_position() != fen)
            return false;
        for (const std::string& m : moves)
            if (!legal(position, m))
                return false;
        return true;
    };
    EXPECT_TRUE(loop.run_until(analysed, 10s))
        << "engine given: " << engine.last_position() << "\nboard: " << fen << "\nfirst line: "
        << (loop.state().engine_lines.empty() ? "" : loop.state().engine_lines[0]);
    // The lines stay with the position: a later report still fits it.
    loop.run_for(500ms);
    for (const std::string& m : first_moves(loop.state().engine_lines))
        EXPECT_TRUE(legal(position, m)) << m;
}

// The game library of the fixture twenty_games.pgn: after 1.e4 its games played c5 nine times,
// e5 five and e6 twice; after 1.e4 c5 2.Nf3, d6 five times and Nc6 twice.
const fs::path library = fs::path(TNK_TEST_DIR) / "fixtures" / "twenty_games.pgn";

// Training against the game library: the library is chosen in the settings, the explorer is
// switched off, the user plays White.
struct TrainingGame : testing::Test {
    std::optional<ProgramLoop> loop;

    void SetUp() override
    {
        auto state = app_test::new_state();
        state.settings.play_sound = false;
        loop.emplace(std::move(state));
        loop->send(Message::PgnDatabaseChosen { library.string() });
        ASSERT_TRUE(loop->run_until(
            [](const app::AppState& s) { return s.library_games.size() == 20; }, 10s))
            << "the library did not load";
        // The explorer is switched off before Training starts, so nothing reaches the network.
        loop->send(Message::ToggleMasterMoves {});
        ASSERT_FALSE(loop->state().master_moves_enabled);
        loop->send(Message::ModeSelected { PlayMode::Training });
        loop->send(Message::SideSelected { views::SideOption::White });
        loop->run_for(100ms);
    }

    bool moves_reach(std::size_t moves)
    {
        return loop->run_until(
            [moves](const app::AppState& s) { return s.history.size() == moves + 1; }, 5s);
    }
};

TEST_F(TrainingGame, ALibraryMoveIsAcceptedAndTheLibrarysReplyFollows)
{
    move(*loop, "e2", "e4");
    EXPECT_EQ(loop->state().status, "Correct!");
    ASSERT_TRUE(moves_reach(2)) << "no reply from the library";
    EXPECT_EQ(loop->state().english_san_moves, (std::vector<std::string> { "e4", "c5" }));

    move(*loop, "g1", "f3");
    EXPECT_EQ(loop->state().status, "Correct!");
    ASSERT_TRUE(moves_reach(4));
    EXPECT_EQ(loop->state().english_san_moves.back(), "d6");
    expect_record_in_step(loop->state());
    // The user is to move, and the library's moves of the position are the ones allowed.
    EXPECT_EQ(board_position(loop->state()).side_to_move(), chess::Color::White);
    EXPECT_FALSE(loop->state().master_arrows.empty());
}

TEST_F(TrainingGame, AMoveOutsideTheLibraryIsRefused)
{
    move(*loop, "h2", "h4");
    EXPECT_EQ(loop->state().status, "Move not in PGN database!");
    loop->run_for(300ms);
    EXPECT_EQ(loop->state().history.size(), 1u);

    move(*loop, "e2", "e4");
    ASSERT_TRUE(moves_reach(2));
    move(*loop, "b2", "b4"); // never played here in the library
    EXPECT_EQ(loop->state().status, "Move not in PGN database!");
    loop->run_for(300ms);
    EXPECT_EQ(loop->state().history.size(), 3u);
    expect_record_in_step(loop->state());
}

// Course with the opening book of Debian's gnuchess, chosen as the trainer's book in the
// settings: a book move is answered from the book, another move is refused.
TEST(CourseGame, TheTrainerAnswersFromTheBook)
{
    if (!fs::exists(gnuchess_book))
        GTEST_SKIP() << "gnuchess-book is not installed (scripts/packages.sh installs it)";
    app::PellmoraConfig settings = app::default_settings();
    settings.play_sound = false;
    settings.trainer_book_path = gnuchess_book;
    ProgramLoop loop(app_test::new_state(settings));
    loop.send(Message::ModeSelected { PlayMode::Course });
    loop.send(Message::SideSelected { views::SideOption::White });

    const chess::Position start = chess::start_position();
    auto in_book = [](const chess::Position& position, const std::string& uci) {
        for (const openings::BookMove& m : openings::book_moves_for(gnuchess_book, position))
            if (m.uci == uci)
                return true;
        return false;
    };
    ASSERT_TRUE(in_book(start, "e2e4"));
    std::string outside;
    for (const char* uci : { "h2h4", "a2a4", "g2g4", "h2h3" })
        if (!in_book(start, uci)) {
            outside = uci;
            break;
        }
    ASSERT_NE(outside, "");
    move(loop, outside.substr(0, 2).c_str(), outside.substr(2, 2).c_str());
    EXPECT_EQ(loop.state().status, "Not in Book!");
    EXPECT_EQ(loop.state().history.size(), 1u);

    move(loop, "e2", "e4");
    loop.run_for(100ms);
    const app::AppState& s = loop.state();
    EXPECT_EQ(s.status, "Correct Book Move!");
    ASSERT_EQ(s.history.size(), 3u) << "the trainer did not answer";
    ASSERT_EQ(s.game_moves.size(), 2u);
    EXPECT_TRUE(in_book(s.history[1], chess::to_uci(s.game_moves[1])))
        << chess::to_uci(s.game_moves[1]) << " is not a book move after 1.e4";
    expect_record_in_step(s);
}

}
