/*
 * Tests puzzle play from the loaded list to the last solved puzzle, mostly by calling the board
 * functions directly on the fixture's AppState. Loading a playable puzzle makes the opponent's
 * first listed move and leaves solution_index at 1. A right move by the user is answered by the
 * next listed move, until the solution ends or the user mates. The outcome is read from the
 * status, history, move texts, hints and sound counts.
 */
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <gtest/gtest.h>
#include "board/move_text.h"
#include "board/puzzle_controller.h"
#include "board/puzzle_moves.h"
#include "board/sounds.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "lang/lang.h"
#include "model/state.h"
#include "puzzles/puzzle_search.h"
#include "runtime/channel.h"

namespace {
using app::Language;

// Needs a valid square name, because the optional from the parser is dereferenced directly.
std::uint8_t sq(const char* name)
{
    return static_cast<std::uint8_t>(*chess::parse_square(name));
}

// Call it only after SetUp has set the working directory, from which the translations are read.
std::string text(const char* id)
{
    return app::translate(Language::English, id);
}

// Fills only the three fields the tests need and leaves the others at their defaults.
puzzles::Puzzle puzzle(std::string id, std::string fen, std::string moves)
{
    puzzles::Puzzle p;
    p.puzzle_id = std::move(id);
    p.fen = std::move(fen);
    p.moves = std::move(moves);
    return p;
}

// Black opens; two rooks can mate on the back rank, though the listed solution goes on.
const puzzles::Puzzle rooks
    = puzzle("rooks", "6k1/5ppp/p7/8/8/8/1R3PPP/2R3K1 b - - 0 1", "a6a5 c1c7 h7h6 c7c8");
// White opens with g2g4 and the user mates at once with d8h4, so one right move finishes this
// puzzle.
const puzzles::Puzzle fool
    = puzzle("fool", "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2", "g2g4 d8h4");

// Each test gets a fresh state without an audio output. Tests that count sounds must both open one
// and switch play_sound on.
struct PuzzleTest : ::testing::Test {
    void SetUp() override
    {
        // Translations and sound files are read from the working directory, as the program does.
        std::filesystem::current_path(TNK_SOURCE_DIR "/data");
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Off by default, so that a solved puzzle stays in the state and can be examined before
        // the next one replaces it.
        state.settings.auto_load_next = false;
        state.settings.play_sound = false;
    }

    // Loading prints the number of puzzles found; the capture keeps that line out of the test
    // output.
    void load(puzzles::PuzzleList list)
    {
        testing::internal::CaptureStdout();
        board::load_search_results(state, std::move(list));
        testing::internal::GetCapturedStdout();
    }

    // Returns the task without running it. The board has already changed by then; what may remain
    // in the task is the delayed sound of the reply.
    runtime::Task<app::Message> move(const char* from, const char* to)
    {
        return board::make_puzzle_move(state, sq(from), sq(to), clock);
    }

    // Counts of started sounds, indexed by the board::sound_ constants; all zero when there is no
    // audio output.
    std::array<std::uint64_t, board::sound_count> sounds() const
    {
        return state.audio ? state.audio->started()
                           : std::array<std::uint64_t, board::sound_count> {};
    }

    app::AppState state;
    // Time moves only when a test advances it, so the pause before the reply's sound takes no real
    // waiting.
    runtime::FakeClock clock;
};
}

TEST_F(PuzzleTest, SolvesTheSearchResultsEndToEnd)
{
    state.audio = board::AudioOutput::open_default();
    ASSERT_TRUE(state.audio) << "the dummy audio driver opens";
    state.settings.play_sound = true;
    auto found = puzzles::search_puzzle_csv(
        TNK_TEST_DIR "/fixtures/three_puzzles.csv", puzzles::SearchFilter {});
    ASSERT_EQ(found.size(), 3u);
    load(found);

    // The first puzzle, Black to move in its FEN: the opponent's rook takes on e1 with check.
    EXPECT_EQ(state.puzzle_index, 0u);
    // A leading "..." stands for White's missing move when Black opens. The history holds one
    // position more than this list has entries, here 2 + 1 = 3, and the placeholder repeats the
    // starting position. The outer parentheses keep the macro from splitting its arguments at the
    // commas in the braces.
    EXPECT_EQ(state.san_moves, (std::vector<std::string> { "...", "Rxe1+" }));
    ASSERT_EQ(state.history.size(), 3u);
    EXPECT_EQ(state.history[0], state.history[1]);
    EXPECT_EQ(state.last_move, std::pair(std::optional(sq("e8")), std::optional(sq("e1"))));
    EXPECT_EQ(state.status, text("white_to_move"));
    EXPECT_EQ(state.puzzle_side, 0);
    EXPECT_EQ(state.puzzle_solved, app::puzzle_unsolved);

    // A wrong move changes nothing but the status and plays the illegal sound.
    chess::Position before = state.puzzle_board;
    // A leftover evaluation is planted here so that the check below can see it cleared.
    state.engine_eval_text = "+1.00";
    EXPECT_TRUE(move("g2", "g3").is_none());
    EXPECT_EQ(state.puzzle_board, before);
    EXPECT_EQ(state.solution_index, 1u);
    EXPECT_EQ(state.history.size(), 3u);
    EXPECT_EQ(state.engine_eval_text, "");
    EXPECT_EQ(state.status, text("wrong_move_white_play"));
    EXPECT_EQ(sounds()[board::sound_illegal], 1u);

    // The right move: the reply follows at once, its sound after a pause on a worker.
    auto task = move("d2", "e1");
    // The index grows by two, from 1 to 3: one for the user's move and one for the opponent's
    // reply.
    EXPECT_EQ(state.solution_index, 3u);
    EXPECT_EQ(state.san_moves, (std::vector<std::string> { "...", "Rxe1+", "Qxe1", "a6" }));
    EXPECT_EQ(state.last_move, std::pair(std::optional(sq("a7")), std::optional(sq("a6"))));
    EXPECT_EQ(state.status, text("correct_move"));
    EXPECT_EQ(sounds()[board::sound_capture], 1u);
    auto parts = std::move(task).take_parts();
    ASSERT_EQ(parts.size(), 1u);
    // The job sleeps on the fake clock, so it needs its own thread while this one advances the
    // time. Waiting for the sleeper first makes the zero count below meaningful: the job has
    // started and is held back by the pause.
    std::thread worker([&] { std::get<runtime::Task<app::Message>::Job>(parts[0]).run(); });
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    EXPECT_EQ(sounds()[board::sound_move], 0u);
    clock.advance(board::reply_sound_delay);
    worker.join();
    EXPECT_EQ(sounds()[board::sound_move], 1u);

    // This is the last listed move, so no reply follows and the task is empty.
    EXPECT_TRUE(move("e1", "e8").is_none());
    EXPECT_EQ(state.status, text("correct_puzzle"));
    EXPECT_EQ(state.puzzle_solved, app::puzzle_done);
    EXPECT_EQ(sounds()[board::sound_checkmate], 1u);
    EXPECT_EQ(state.english_san_moves.back(), "Qe8#");

    // The second puzzle: the user plays Black.
    board::next_puzzle(state);
    board::load_puzzle(state, false);
    EXPECT_EQ(state.puzzle_number_text, "2");
    EXPECT_EQ(state.status, text("black_to_move"));
    move("a7", "a6");
    EXPECT_EQ(state.status, text("wrong_move_black_play"));
    move("d8", "h4");
    EXPECT_EQ(state.status, text("correct_puzzle"));

    // The third: the solution promotes to a knight; a queen is wrong, as it does not mate.
    board::next_puzzle(state);
    board::load_puzzle(state, false);
    move("g7", "g8");
    EXPECT_EQ(state.status, text("wrong_move_white_play"));
    // The value 1 selects the knight, as the "g8=N" below shows. The same two squares that were
    // wrong before now solve the puzzle.
    state.search_tab.promotion_piece = 1;
    move("g7", "g8");
    EXPECT_EQ(state.english_san_moves.back(), "g8=N");
    // Solving the last puzzle of the list gives this text in place of "correct_puzzle". With
    // automatic loading off, the puzzle still counts as done rather than closed.
    EXPECT_EQ(state.status, text("all_puzzles_done"));
    EXPECT_EQ(state.puzzle_solved, app::puzzle_done);
    EXPECT_EQ(
        state.last_move, (std::pair<std::optional<std::uint8_t>, std::optional<std::uint8_t>> {}));
}

// Solving the first copy loads the second at once, with only its opening move g4 in the list.
// After the last one there is nothing to load, so the puzzle closes: the mate stays on the board,
// but the history shrinks to that single position.
TEST_F(PuzzleTest, AutomaticLoadingMovesOnAndClosesAfterTheLast)
{
    state.settings.auto_load_next = true;
    load({ fool, fool });
    move("d8", "h4");
    EXPECT_EQ(state.puzzle_index, 1u);
    EXPECT_EQ(state.puzzle_solved, app::puzzle_unsolved);
    EXPECT_EQ(state.san_moves, (std::vector<std::string> { "g4" }));

    move("d8", "h4");
    EXPECT_EQ(state.status, text("all_puzzles_done"));
    EXPECT_EQ(state.puzzle_solved, app::no_puzzle);
    EXPECT_EQ(state.solution_index, 1u);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0], state.puzzle_board);
    EXPECT_TRUE(chess::is_checkmate(state.puzzle_board));
}

// The user's mate is accepted even when the solution lists another move. It also ends the puzzle,
// so the remaining listed moves are not played.
TEST_F(PuzzleTest, AnyMateSolvesAndEndsThePuzzle)
{
    state.audio = board::AudioOutput::open_default();
    state.settings.play_sound = true;
    load({ rooks, fool });
    auto task = move("c1", "c8"); // the listed move is c1c7; c1c8 mates at once
    // The listed c1c7 would be answered by h7h6, but after a mate there is no reply and so no
    // delayed sound to return.
    EXPECT_TRUE(task.is_none());
    EXPECT_EQ(state.status, text("correct_puzzle"));
    EXPECT_EQ(state.puzzle_solved, app::puzzle_done);
    EXPECT_EQ(state.english_san_moves.back(), "Rc8#");
    EXPECT_EQ(sounds()[board::sound_checkmate], 1u);

    // With a single puzzle in the list, the same kind of mate reports that all puzzles are done.
    load({ rooks });
    move("b2", "b8"); // another mate
    EXPECT_EQ(state.status, text("all_puzzles_done"));
}

// The move c1c7 draws a reply, which would normally leave a delayed sound in the task. Either the
// setting being off or the output being absent is enough to make the task empty, while the moves
// are still played.
TEST_F(PuzzleTest, NoSoundAndNoPauseWhenSoundsAreOff)
{
    load({ rooks });
    EXPECT_TRUE(move("c1", "c7").is_none());
    EXPECT_EQ(state.status, text("correct_move"));

    state.settings.play_sound = true; // but no audio output
    load({ rooks });
    EXPECT_TRUE(move("c1", "c7").is_none());
    EXPECT_EQ(state.status, text("correct_move"));
}

TEST_F(PuzzleTest, ABrokenPuzzleIsClosedWithoutPlayingIt)
{
    // Each entry fails at a different point: the FEN, an empty solution, the opening move, a later
    // illegal move, and a move that cannot be read. The last two begin with the legal g2g4, so
    // they show that the whole solution is checked at loading and not as play reaches it.
    const puzzles::PuzzleList broken = {
        puzzle("fen", "not a fen", "e2e4 e7e5"),
        puzzle("empty", fool.fen, ""),
        puzzle("illegal first", fool.fen, "g2g5 d8h4"),
        puzzle("illegal later", fool.fen, "g2g4 d8h5 a2a3"),
        puzzle("unreadable", fool.fen, "g2g4 zz"),
    };
    for (const auto& bad : broken) {
        SCOPED_TRACE(bad.puzzle_id);
        load({ bad, fool });
        EXPECT_EQ(state.puzzle_solved, app::no_puzzle);
        EXPECT_EQ(state.status, text("no_puzzle"));
        EXPECT_EQ(state.history.size(), 1u);
        // Whatever board is shown for a closed puzzle, a move must leave it as it is, even d8h4,
        // which solves the next puzzle in the list.
        chess::Position shown = state.puzzle_board;
        EXPECT_TRUE(move("d8", "h4").is_none());
        EXPECT_EQ(state.puzzle_board, shown);
        board::show_hint(state);
        board::next_puzzle(state);
        board::load_puzzle(state, false);
        EXPECT_EQ(state.puzzle_solved, app::puzzle_unsolved); // the next one plays
    }
}

// No list is loaded here, so index 0 already points past the end and each call has to check the
// size first.
TEST_F(PuzzleTest, AnEmptyListIsGuardedEverywhere)
{
    board::load_puzzle(state, false);
    board::load_puzzle(state, true);
    board::next_puzzle(state);
    board::previous_puzzle(state);
    state.puzzle_number_text = "1";
    board::go_to_puzzle(state);
    board::show_hint(state);
    EXPECT_TRUE(move("e2", "e4").is_none());
    // Squares run from 0 to 63, so both of these are out of range.
    EXPECT_TRUE(board::make_puzzle_move(state, 64, 200, clock).is_none()); // no such squares
    EXPECT_EQ(state.status, text("no_puzzle_found"));
    EXPECT_EQ(state.puzzle_solved, app::no_puzzle);
    EXPECT_FALSE(state.hint_arrow);
}

TEST_F(PuzzleTest, StepsThroughTheList)
{
    load({ fool, rooks, fool, rooks, fool });
    struct Case {
        const char* typed;
        std::size_t index;
    };
    // The typed number counts from 1, so "+3" goes to index 2. The rejected entries after it must
    // leave the index there, which makes the order of the cases matter. They cover zero, a number
    // past the five puzzles, trailing letters, bare signs, a negative, empty text, and 2 to the
    // power 64, which overflows a 64-bit integer.
    const Case cases[] = { { "+3", 2 }, { "0", 2 }, { "6", 2 }, { "3a", 2 }, { "+", 2 }, { "-", 2 },
        { "-1", 2 }, { "", 2 }, { "18446744073709551616", 2 }, { "5", 4 }, { "1", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        state.puzzle_number_text = c.typed;
        board::go_to_puzzle(state);
        EXPECT_EQ(state.puzzle_index, c.index);
        EXPECT_EQ(state.puzzle_number_text, c.typed);
        EXPECT_EQ(state.puzzle_solved, app::puzzle_unsolved); // reloaded
    }

    board::previous_puzzle(state); // at the first: nothing
    EXPECT_EQ(state.puzzle_index, 0u);
    board::next_puzzle(state);
    EXPECT_EQ(state.puzzle_index, 1u);
    EXPECT_EQ(state.puzzle_number_text, "2");
    state.mode = board::PlayMode::Classroom;
    board::previous_puzzle(state); // outside Puzzle mode: nothing
    EXPECT_EQ(state.puzzle_index, 1u);
    state.mode = board::PlayMode::Puzzle;
    board::previous_puzzle(state);
    EXPECT_EQ(state.puzzle_index, 0u);
    EXPECT_EQ(state.puzzle_number_text, "1");

    state.puzzle_index = 4;
    board::next_puzzle(state); // at the last: nothing
    EXPECT_EQ(state.puzzle_index, 4u);
}

// The hint is the listed move at solution_index: its start square is marked and an arrow runs to
// its target. After c1c7 and the reply h7h6 the index is 3, which gives c7c8. Once the solution is
// finished, asking again clears both.
TEST_F(PuzzleTest, HintShowsTheNextSolutionMoveUntilTheEnd)
{
    load({ rooks });
    board::show_hint(state);
    EXPECT_EQ(state.hint_square, sq("c1"));
    EXPECT_EQ(state.hint_arrow, std::pair(sq("c1"), sq("c7")));
    move("c1", "c7");
    board::show_hint(state);
    EXPECT_EQ(state.hint_arrow, std::pair(sq("c7"), sq("c8")));
    EXPECT_EQ(state.solution_index, 3u);
    move("c7", "c8");
    board::show_hint(state);
    EXPECT_FALSE(state.hint_square);
    EXPECT_FALSE(state.hint_arrow);
}

TEST_F(PuzzleTest, SearchResultsReachTheBoardAndTheEngine)
{
    // The test holds the receiving end, so it reads the engine's commands in the order they were
    // sent: first the stop, then the new position.
    auto [sender, receiver] = runtime::channel<std::string>(10);
    state.engine_sender = sender;
    state.engine_off = false;
    state.mode = board::PlayMode::Classroom;
    state.search_tab.searching = true;

    testing::internal::CaptureStdout();
    board::load_search_results(state, puzzles::PuzzleList { fool, rooks });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FOUND PUZZLES = 2\n");
    EXPECT_EQ(receiver.try_receive(), "STOP");
    // The position after the opening double step, with the square the pawn passed over.
    EXPECT_EQ(
        receiver.try_receive(), "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2");
    EXPECT_EQ(state.puzzle_fen, "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2");
    EXPECT_EQ(state.mode, board::PlayMode::Puzzle);
    EXPECT_FALSE(state.search_tab.searching);
    EXPECT_EQ(state.history.size(), 2u); // White to move in the FEN: no placeholder

    // A missing list and an empty one end in the same state, but only the empty one prints a
    // count. The conditional below therefore asks whether the optional holds a list, not whether
    // that list has entries.
    for (auto empty :
        { std::optional<puzzles::PuzzleList> {}, std::optional(puzzles::PuzzleList {}) }) {
        testing::internal::CaptureStdout();
        board::load_search_results(state, empty);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), empty ? "FOUND PUZZLES = 0\n" : "");
        EXPECT_EQ(receiver.try_receive(), "STOP");
        EXPECT_EQ(state.status, text("no_puzzle_found"));
        EXPECT_EQ(state.puzzle_solved, app::no_puzzle);
        EXPECT_EQ(state.puzzles.size(), 2u); // the old list stays
    }
}
