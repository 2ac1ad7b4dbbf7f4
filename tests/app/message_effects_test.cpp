// Every message kind through the program's own update, each with the effect a user would see:
// the state it changes, or the task it starts (what that task's jobs deliver, run here with a
// recording dialog backend, or the window action it asks for). Kinds whose handling is not built
// yet are listed apart, each with the work that builds it.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <SQLiteCpp/Database.h>
#include "app/boot.h"
#include "app/settings.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "board/game_record.h"
#include "chess/uci.h"
#include "games/pgn_reading.h"
#include "model/message.h"
#include "model/state.h"
#include "platform/app_data.h"
#include "platform/recording_dialogs.h"
#include "puzzles/favourites.h"

namespace {
namespace fs = std::filesystem;
using app::Message;
using board::PlayMode;
using Clock = std::chrono::steady_clock;

// Several effects rely on its content: twenty games, the first with Ames as White, and a library
// reply of c5 to 1.e4.
const fs::path twenty_games = fs::path(TNK_TEST_DIR) / "fixtures" / "twenty_games.pgn";
// Any file serves as the trainer's book chosen in the dialog.
const std::string chosen_book = twenty_games.string();

// The name must be a valid square, because the parse result is dereferenced unchecked. Squares
// count from a1 = 0 along the ranks: e2 is 8 + 4 = 12 and e4 is 24 + 4 = 28, the bare numbers used
// by the arrow and drop effects.
app::Square sq(const char* name)
{
    return static_cast<app::Square>(*chess::parse_square(name));
}

puzzles::PuzzleList two_puzzles()
{
    // Black is to move in the position and the move list starts with Black's f2g3, so the solver
    // has White and answers e6e7. The retry effect depends on this order, and the favourite effect
    // on the ID.
    puzzles::Puzzle first { "00008", "r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24",
        "f2g3 e6e7 b2b1 b3c1 b1c1 h6c1", 1913, 75, 94, 6230, "crushing hangingPiece long",
        "https://lichess.org/787zsVup/black#48", "" };
    // A second puzzle gives the next, previous and go-to effects somewhere to move; its opening
    // tags are empty, like the first one's.
    puzzles::Puzzle second { "0009B",
        "r2qr1k1/b1p2ppp/pp4n1/P1P1p3/4P1n1/B2P2Pb/3NBP1P/RN1QR1K1 b - - 1 16",
        "b6c5 e2g4 h3g4 d1g4", 1850, 75, 95, 300, "advantage middlegame short",
        "https://lichess.org/4MWQCxQ6/black#32", "" };
    return { first, second };
}

// What one message did besides changing the state.
struct Outcome {
    // These are positions in the message variant, not the messages themselves, so a check can tell
    // that a kind was delivered but not what it carried.
    std::vector<std::size_t> delivered; // kinds the task's jobs delivered (when they were run)
    std::vector<runtime::WindowAction> actions;
    // Counts jobs whether or not they were run, which is how effects that would use the network
    // are checked.
    std::size_t jobs = 0;
};

// Looks at the window actions requested by the update itself; they are recorded and not carried
// out.
template <typename Action> bool asks(const Outcome& outcome)
{
    for (const auto& action : outcome.actions)
        if (std::holds_alternative<Action>(action))
            return true;
    return false;
}

// True only for effects whose jobs were run, since kept jobs leave `delivered` empty. A file
// dialog that comes back cancelled still delivers its "file chosen" message, and that is what the
// effects named "asks where" look for.
template <typename Kind> bool delivers(const Outcome& outcome)
{
    for (std::size_t kind : outcome.delivered)
        if (kind == app::kind_of<Kind>())
            return true;
    return false;
}

enum class Jobs { Run, Keep }; // Keep: jobs that would reach the network are only counted

// One row of the tables below. `before` may be null when the fresh state will do, and `jobs` comes
// last so that rows which run their jobs can leave it out.
struct Effect {
    const char* what;
    Message message;
    std::function<void(app::AppState&)> before; // the user's earlier steps, through update
    std::function<void(const app::AppState&, const Outcome&)> check;
    Jobs jobs = Jobs::Run;
};

// Starts from the default settings and not from the settings file, so what one effect saves to
// disk does not reach the next one's state. Sound is switched off to keep moves silent.
app::AppState fresh_state()
{
    app::AppState state
        = app::initial_state(app::default_settings(), app::default_settings(), true);
    state.settings.play_sound = false;
    return state;
}

// A user's earlier steps: each message through update, its jobs run and their messages handed
// to update in turn (no dialog answers, so dialogs come back cancelled). The explorer is not
// asked for the positions on the way: its lookup would reach the network.
void steps(app::AppState& state, std::vector<Message> messages)
{
    // Messages delivered by jobs go to the back of the queue, behind the given ones still waiting.
    // For steps A and B where A's job delivers C, the order is A, B, C, so a later step cannot
    // count on the result of an earlier step's job.
    std::deque<Message> queue(messages.begin(), messages.end());
    while (!queue.empty()) {
        Message message = std::move(queue.front());
        queue.pop_front();
        // Only jobs are followed up; window actions asked for on the way are dropped. The filter
        // applies to messages that jobs deliver, so a `FetchMasterMoves` given by the caller would
        // still be handled.
        for (auto& part : app::update(state, std::move(message)).take_parts())
            if (auto* job = std::get_if<app::Task::Job>(&part))
                if (auto next = job->run();
                    next && !std::holds_alternative<Message::FetchMasterMoves>(next->kind))
                    queue.push_back(std::move(*next));
    }
}

// Handles exactly one message. What its jobs deliver is recorded but not fed back, so the check
// sees the state as this one update left it, in contrast to `steps`, which runs on until nothing
// is delivered.
Outcome apply(app::AppState& state, Message message, Jobs jobs)
{
    Outcome outcome;
    for (auto& part : app::update(state, std::move(message)).take_parts()) {
        if (auto* job = std::get_if<app::Task::Job>(&part)) {
            // Counted before the decision to run it, so `Jobs::Keep` still yields the number of
            // jobs started.
            ++outcome.jobs;
            if (jobs == Jobs::Run)
                if (auto delivered = job->run())
                    outcome.delivered.push_back(delivered->kind.index());
        } else {
            // A part that is not a job must be a window request; `std::get` throws for another
            // alternative, so a new kind of part would fail the test and not be overlooked.
            outcome.actions.push_back(std::get<app::Task::WindowJob>(part).action);
        }
    }
    return outcome;
}

void classroom(app::AppState& state)
{
    steps(state, { Message::ModeSelected { PlayMode::Classroom } });
}
// Plays moves the way a user does, with one click on the piece and one on the target square. The
// moves must be legal and alternate between the sides; a refused move would leave the check with a
// shorter game.
void classroom_after(app::AppState& state, std::vector<std::pair<const char*, const char*>> moves)
{
    classroom(state);
    for (auto [from, to] : moves)
        steps(state, { Message::SquareClicked { sq(from) }, Message::SquareClicked { sq(to) } });
}
// Loading results is enough to enter puzzle mode with the first puzzle on the board, so the puzzle
// effects need no mode change.
void with_puzzles(app::AppState& state)
{
    steps(state, { Message::SearchResultsLoaded { two_puzzles() } });
}
// Any file that exists serves as the engine for switching it on; it never runs here.
void with_engine_on(app::AppState& state)
{
    // The path goes in before the start message, since switching on needs a path that exists.
    classroom(state);
    steps(state,
        { Message::EnginePathChosen { std::string(TNK_TEST_DIR) }, Message::StartEngine {} });
}

// The explorer's answer for the start position: 1.e4 in 100 games, 1.d4 in 50.
openings::LichessBookResponse explorer_answer()
{
    // The counts per move are White's wins, draws and Black's wins: 40 + 30 + 30 = 100 and 20 + 20
    // + 10 = 50. With e4 the more frequent, the expected trainer reply is clear.
    openings::LichessBookResponse answer;
    answer.moves = { { "e2e4", "e4", 40, 30, 30, {} }, { "d2d4", "d4", 20, 20, 10, {} } };
    return answer;
}
// Training as White against the twenty-game library, the explorer switched off, after 1.e4.
void training_after_e4(app::AppState& state)
{
    // The explorer is on by default and its message is a toggle, so sending it once switches it
    // off and leaves the library to answer. The side is chosen before the first click, so that e2
    // is the human's piece.
    steps(state,
        { Message::PgnFileChosen { twenty_games.string() },
            Message::ModeSelected { PlayMode::Training }, Message::ToggleMasterMoves {},
            Message::SideSelected { views::SideOption::White },
            Message::SquareClicked { sq("e2") } });
    // Not through steps(): the task of the move delivers the reply this test is about.
    (void)app::update(state, Message::SquareClicked { sq("e4") });
}

// Labels are keyed by half-move from 0, so `review_of(2)` covers 1.e4 e5 with keys 0 and 1. The
// accuracies are fixed, and the status line prints them with one decimal, 90.0% and 80.0%.
board::ReviewSummary review_of(std::size_t moves)
{
    board::ReviewSummary summary;
    for (std::size_t i = 0; i < moves; ++i)
        summary.move_labels[i] = "Good Move";
    summary.white.accuracy = 90.0f;
    summary.black.accuracy = 80.0f;
    return summary;
}

// Puts the recording dialogs in place for the length of a test. The pointer is cleared in
// `TearDown`, before the `dialogs` member it refers to is destroyed.
struct MessageEffects : testing::Test {
    platform::RecordingDialogs dialogs;
    void SetUp() override { platform::set_dialogs(&dialogs); }
    void TearDown() override { platform::set_dialogs(nullptr); }

    // Gives each effect a state of its own, so the order of the rows does not matter to the state.
    // The data folder is shared, however, and a row that depends on a file or a database table has
    // to prepare it in `before`.
    void run(const std::vector<Effect>& effects, std::set<std::size_t>& covered)
    {
        for (const Effect& effect : effects) {
            // Puts the effect's description into failure messages, since the checks are lambdas in
            // a table and would otherwise be hard to tell apart.
            SCOPED_TRACE(effect.what);
            auto state = fresh_state();
            if (effect.before)
                effect.before(state);
            // Marks the outer kind. A settings, search or puzzle-tab message counts under its
            // wrapper, so a single nested message covers that whole wrapper here.
            covered.insert(effect.message.kind.index());
            Outcome outcome = apply(state, effect.message, effect.jobs);
            effect.check(state, outcome);
        }
    }
};

using S = app::SettingsTabMessage;
using Q = app::SearchMessage;
using P = app::PuzzleTabMessage;
using C = app::ControlCenterMessage;
using State = const app::AppState&;
using Done = const Outcome&;

// The board, the play modes and the game record.
std::vector<Effect> board_effects()
{
    // A row reads: description, message under test, earlier steps or null, check, and optionally
    // what to do with the jobs.
    return {
        { "a click selects a piece of the side to move", Message::SquareClicked { sq("e2") },
            classroom, [](State s, Done) { EXPECT_EQ(s.selected_square, sq("e2")); } },
        { "the mode radio changes the mode and its page",
            Message::ModeSelected { PlayMode::Training }, nullptr,
            [](State s, Done) {
                // Changing the mode also changes the page of the side panel; for Training that is
                // the master moves page.
                EXPECT_EQ(s.mode, PlayMode::Training);
                EXPECT_EQ(s.panel_tab, views::PanelTab::MasterMoves);
            } },
        { "takeback", Message::TakebackMove {},
            [](app::AppState& s) {
                classroom_after(s, { { "e2", "e4" } });
            },
            [](State s, Done) {
                // The history includes the start position, so it holds one entry more than the
                // moves played. After 1.e4 it has two, and the takeback leaves one and moves e4 to
                // the redo list.
                EXPECT_EQ(s.history.size(), 1u);
                EXPECT_EQ(s.redo_english_san_moves, std::vector<std::string> { "e4" });
            } },
        { "redo", Message::RedoMove {},
            [](app::AppState& s) {
                classroom_after(s, { { "e2", "e4" } });
                steps(s, { Message::TakebackMove {} });
            },
            [](State s, Done) {
                // The move returns to the played list and the redo list is emptied, the exact
                // reverse of the takeback.
                EXPECT_EQ(s.english_san_moves, std::vector<std::string> { "e4" });
                EXPECT_TRUE(s.redo_history.empty());
            } },
        { "a dropped piece asks which square lies under the pointer",
            Message::PieceDropped { sq("e2"), { 300, 300 }, {} }, classroom,
            [](State, Done d) { EXPECT_TRUE(asks<runtime::window_action::FindZones>(d)); } },
        { "a drop on a square is the move", Message::DropZonesFound { { { "28", {} } }, sq("e2") },
            classroom,
            [](State s, Done) {
                // A drop takes two messages. The first asks the window which zones lie under the
                // pointer; the reply names them by ID, and the ID "28" is the number of e4, so a
                // piece dropped from e2 plays 1.e4.
                EXPECT_EQ(s.english_san_moves, std::vector<std::string> { "e4" });
            } },
        { "the left arrow key takes back",
            Message::EventOccurred {
                runtime::event::KeyPressed { runtime::Key::ArrowLeft, "", {} } },
            [](app::AppState& s) {
                // The key has to do the same as the takeback button: the history shrinks from two
                // entries to one.
                classroom_after(s, { { "e2", "e4" } });
            },
            [](State s, Done) { EXPECT_EQ(s.history.size(), 1u); } },
        { "an arrow starts", Message::ArrowDragStarted { 12 }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.pending_arrow, app::SquarePair(12, 12)); } },
        { "an arrow follows the pointer", Message::ArrowDragMoved { 28 },
            [](app::AppState& s) { steps(s, { Message::ArrowDragStarted { 12 } }); },
            [](State s, Done) { EXPECT_EQ(s.pending_arrow, app::SquarePair(12, 28)); } },
        { "an arrow is drawn", Message::ArrowDragEnded { 28 },
            [](app::AppState& s) { steps(s, { Message::ArrowDragStarted { 12 } }); },
            [](State s, Done) {
                // The drag starts as the pair 12 to 12, its end follows the pointer, and on
                // release the finished pair moves to the list of drawn arrows while the pending
                // one is cleared.
                EXPECT_EQ(s.user_arrows, (std::vector<app::SquarePair> { { 12, 28 } }));
                EXPECT_FALSE(s.pending_arrow);
            } },
        { "arrows are cleared", Message::ClearArrows {},
            [](app::AppState& s) {
                // Start and end are enough to draw an arrow; no movement message is needed between
                // them.
                steps(s, { Message::ArrowDragStarted { 12 }, Message::ArrowDragEnded { 28 } });
            },
            [](State s, Done) { EXPECT_TRUE(s.user_arrows.empty()); } },
        { "a new game", Message::NewGame {},
            [](app::AppState& s) {
                classroom_after(s, { { "e2", "e4" } });
            },
            [](State s, Done) {
                // One history entry is the start position alone. The player's label goes back to
                // its default as well.
                EXPECT_EQ(s.history.size(), 1u);
                EXPECT_TRUE(s.english_san_moves.empty());
                EXPECT_EQ(s.white_label, "White Player");
            } },
        { "the human's colour", Message::HumanSideSet { 1 }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.human_side, 1); } },
        { "the side picker", Message::SideSelected { views::SideOption::Black }, nullptr,
            [](State s, Done) {
                // The picker sets both its own choice and the side the human plays, where 1 stands
                // for Black.
                EXPECT_EQ(s.side_choice, views::SideOption::Black);
                EXPECT_EQ(s.human_side, 1);
            } },
        { "the evaluation bar switch", Message::EvalBarToggled { false }, nullptr,
            [](State s, Done) { EXPECT_FALSE(s.view_flags.eval_bar); } },
        { "the engine hints switch", Message::EngineHintsToggled { false }, nullptr,
            [](State s, Done) { EXPECT_FALSE(s.view_flags.engine_hints); } },
        { "the training arrows switch", Message::TrainingArrowsToggled { false }, nullptr,
            [](State s, Done) { EXPECT_FALSE(s.view_flags.training_arrows); } },
        { "the course arrows switch", Message::CourseArrowsToggled { false }, nullptr,
            [](State s, Done) { EXPECT_FALSE(s.view_flags.course_arrows); } },
        { "a move picked from a move list", Message::PlayMove { "Nf3" }, classroom,
            [](State s, Done) {
                // This message carries the move in short algebraic notation, unlike the candidate
                // pick further down, which carries origin and target squares.
                EXPECT_EQ(s.english_san_moves, std::vector<std::string> { "Nf3" });
            } },
        { "the explorer's answer for the position on the board",
            Message::MasterMovesReceived {
                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", explorer_answer() },
            classroom,
            [](State s, Done) {
                // The answer is for the position on the board, so it is shown at once: an arrow
                // per move, in the order of the answer, and e4 as the trainer's reply.
                EXPECT_EQ(s.master_arrows,
                    (std::vector<app::SquarePair> {
                        { sq("e2"), sq("e4") }, { sq("d2"), sq("d4") } }));
                EXPECT_EQ(s.trainer_reply, "e4");
            } },
        { "a cached answer is served again", Message::FetchMasterMoves {},
            [](app::AppState& s) {
                // The answer is stored first under the start position's key, so the fetch under
                // test finds it in the cache. That is why this row may run its job, although a
                // lookup without a cached answer would go to the network.
                classroom(s);
                steps(s,
                    { Message::MasterMovesReceived {
                        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                        explorer_answer() } });
            },
            [](State, Done d) { EXPECT_TRUE(delivers<Message::MasterMovesReceived>(d)); } },
        { "the explorer switched off asks for the library's reply", Message::ToggleMasterMoves {},
            nullptr,
            [](State s, Done d) {
                // The explorer was on, so the toggle turns it off, and the job that follows calls
                // for a reply from the library instead.
                EXPECT_FALSE(s.master_moves_enabled);
                EXPECT_TRUE(delivers<Message::OpponentReplyDue>(d));
            } },
        { "the library's reply is played", Message::OpponentReplyDue {}, training_after_e4,
            [](State s, Done) {
                // The preparation threw away the task of White's move, so the reply c5 here comes
                // from the message under test and not from an earlier step.
                EXPECT_EQ(s.english_san_moves, (std::vector<std::string> { "e4", "c5" }));
            } },
        { "a jump in the move list", Message::JumpToMove { 0 },
            [](app::AppState& s) {
                classroom_after(s, { { "e2", "e4" }, { "e7", "e5" } });
            },
            [](State s, Done) {
                // Two moves give three history entries. Jumping to 0 keeps the start position and
                // puts the other two in the redo history, so the line is not lost.
                EXPECT_EQ(s.history.size(), 1u);
                EXPECT_EQ(s.redo_history.size(), 2u);
            } },
        { "a candidate picked in the trainer's panel", Message::CandidateMovePicked { "e2e4" },
            classroom,
            [](State s, Done) {
                // The pick arrives as origin and target squares, "e2e4", and is recorded in the
                // move list as "e4".
                EXPECT_EQ(s.english_san_moves, std::vector<std::string> { "e4" });
            } },
        { "the trainer's board starts again", Message::ResetTrainerBoard {},
            [](app::AppState& s) {
                classroom_after(s, { { "e2", "e4" } });
            },
            [](State s, Done) {
                // As with a new game, the start position remains as the one history entry.
                EXPECT_EQ(s.history.size(), 1u);
                EXPECT_TRUE(s.english_san_moves.empty());
            } },
        { "the setup page opens on the position", Message::OpenSetupEditor {}, nullptr,
            [](State s, Done) { EXPECT_TRUE(s.setup_open); } },
        { "the setup page is left", Message::SetupEditor { app::SetupEditorMessage::Cancel {} },
            [](app::AppState& s) { steps(s, { Message::OpenSetupEditor {} }); },
            [](State s, Done) { EXPECT_FALSE(s.setup_open); } },
        { "the right panel", Message::ToggleRightPanel {}, nullptr,
            [](State s, Done) { EXPECT_FALSE(s.right_panel_visible); } },
        { "the review details", Message::ToggleReviewDetails {}, nullptr,
            [](State s, Done) { EXPECT_FALSE(s.review_details_open); } },
        { "a review of a game without moves", Message::ReviewGame {}, nullptr,
            [](State s, Done d) {
                // The review stops before any work is queued. The job count shows this, as the
                // status text alone would not.
                EXPECT_EQ(s.status, "Not enough moves to review!");
                EXPECT_EQ(d.jobs, 0u);
            } },
        { "a finished review", Message::ReviewFinished { review_of(2) },
            [](app::AppState& s) {
                classroom_after(s, { { "e2", "e4" }, { "e7", "e5" } });
            },
            [](State s, Done) {
                // Besides the status line and the two labels, the finished review keeps a copy of
                // the game, which the restore effect below relies on.
                EXPECT_EQ(s.status, "Review Complete! White: 90.0% | Black: 80.0%");
                EXPECT_EQ(s.review.size(), 2u);
                ASSERT_TRUE(s.main_game_backup);
            } },
        { "the main game restored", Message::RestoreMainGame {},
            [](app::AppState& s) {
                // The copy is made when the review finishes, with both moves on the board. The two
                // takebacks then empty the move list, so finding e4 and e5 again proves that they
                // came from the copy.
                classroom_after(s, { { "e2", "e4" }, { "e7", "e5" } });
                steps(s,
                    { Message::ReviewFinished { review_of(2) }, Message::TakebackMove {},
                        Message::TakebackMove {} });
            },
            [](State s, Done) {
                EXPECT_EQ(s.status, "Main Game Restored!");
                EXPECT_EQ(s.english_san_moves, (std::vector<std::string> { "e4", "e5" }));
            } },
    };
}

// Puzzles and the side panel's pages.
std::vector<Effect> puzzle_effects()
{
    // Both folders are prepared while the table is built, before either export runs. The checks
    // capture the paths by value because they are called after this function has returned.
    const fs::path pdf = app_test::fresh_folder("export") / "puzzles.pdf";
    const fs::path pgn = app_test::fresh_folder("export") / "puzzles.pgn";
    return {
        { "search results load the first puzzle", Message::SearchResultsLoaded { two_puzzles() },
            nullptr,
            [](State s, Done) {
                // Loading the results also switches to puzzle mode and marks the puzzle as
                // unsolved.
                EXPECT_EQ(s.puzzles.size(), 2u);
                EXPECT_EQ(s.puzzle_solved, app::puzzle_unsolved);
                EXPECT_EQ(s.mode, PlayMode::Puzzle);
            } },
        { "a hint", Message::HintRequested {}, with_puzzles,
            [](State s, Done) { EXPECT_TRUE(s.hint_square || s.hint_arrow); } },
        { "the next puzzle", Message::NextPuzzle {}, with_puzzles,
            [](State s, Done) { EXPECT_EQ(s.puzzle_index, 1u); } },
        { "the previous puzzle", Message::PreviousPuzzle {},
            [](app::AppState& s) {
                // Goes forward first, so that stepping back has an effect that can be seen: from
                // index 1 to index 0.
                with_puzzles(s);
                steps(s, { Message::NextPuzzle {} });
            },
            [](State s, Done) { EXPECT_EQ(s.puzzle_index, 0u); } },
        { "the puzzle again", Message::RetryPuzzle {},
            [](app::AppState& s) {
                with_puzzles(s);
                steps(s,
                    { Message::SquareClicked { sq("e6") }, Message::SquareClicked { sq("e7") } });
                // Index 0 of the solution is the opponent's opening move, so a fresh puzzle stands
                // at 1. The solver's e6e7 takes it to 2 and the automatic answer b2b1 to 3; the
                // retry has to bring it back to 1. The assertion makes sure that the moves were
                // accepted before the retry is judged.
                ASSERT_EQ(s.solution_index, 3u);
            },
            [](State s, Done) { EXPECT_EQ(s.solution_index, 1u); } },
        { "the puzzle number typed", Message::PuzzleNumberChanged { "2" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.puzzle_number_text, "2"); } },
        { "go to the typed puzzle", Message::GoToPuzzle {},
            [](app::AppState& s) {
                // Typed numbers count from 1 and the index from 0, so "2" leads to index 1.
                with_puzzles(s);
                steps(s, { Message::PuzzleNumberChanged { "2" } });
            },
            [](State s, Done) { EXPECT_EQ(s.puzzle_index, 1u); } },
        { "a favourite", Message::ToggleFavorite {},
            [](app::AppState& s) {
                with_puzzles(s);
                // The message is a toggle, so a row left by an earlier run would make it remove
                // the favourite. The table is created if it is missing and then emptied. The
                // connection closes at the end of this function, before the message under test
                // uses the database.
                SQLite::Database db(platform::app_data_path("tnk.db").string(),
                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                db.exec("CREATE TABLE IF NOT EXISTS favs (puzzle_id TEXT, fen TEXT, moves TEXT, "
                        "rating INTEGER, rd INTEGER, popularity INTEGER, nb_plays INTEGER, "
                        "themes TEXT, game_url TEXT, opening_tags TEXT)");
                db.exec("DELETE FROM favs");
            },
            [](State, Done) { EXPECT_TRUE(puzzles::is_favorite("00008")); } },
        { "a search filter", Message::SearchTab { Q::MinRatingChanged { 1500 } }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.search_tab.min_rating, 1500); } },
        { "a settings field", Message::SettingsTab { S::PdfPagesChanged { "12" } }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.settings_tab.pdf_pages_text, "12"); } },
        { "the PDF export asks where", Message::PuzzleTab { P::ExportPdf {} }, with_puzzles,
            [](State, Done d) { EXPECT_TRUE(delivers<Message::PdfExportFileChosen>(d)); } },
        { "the PDF export writes the sheet", Message::PdfExportFileChosen { pdf.string() },
            with_puzzles,
            [pdf](State, Done) { EXPECT_TRUE(fs::exists(pdf) && fs::file_size(pdf) > 1000); } },
        { "the PGN export writes the puzzles", Message::PgnExportFileChosen { pgn.string() },
            with_puzzles,
            [pgn](State, Done) {
                // Looks for the first three ranks of the first puzzle's position, enough to show
                // that the puzzle itself was written and not just a header.
                EXPECT_NE(app_test::read_file(pgn).find("r6k/pp2r2p/4Rp1Q"), std::string::npos);
            } },
        { "a panel page", Message::PanelTabSelected { views::PanelTab::Settings }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.panel_tab, views::PanelTab::Settings); } },
        { "a settings record arrives",
            Message::SettingsSaved { [] {
                                        // The record is built in place from the defaults with one
                                        // field changed, so the language found in the state can
                                        // come only from this message.
                                        auto record = app::default_settings();
                                        record.lang = app::Language::French;
                                        return record;
                                    }(),
                1 },
            nullptr, [](State s, Done) { EXPECT_EQ(s.lang, app::Language::French); } },
    };
}

// The engine, the window and the downloads.
std::vector<Effect> engine_and_window_effects()
{
    return {
        { "the engine path from the dialog", Message::EnginePathChosen { "/opt/engine" }, nullptr,
            [](State s, Done) {
                // The path is kept twice, as the path in use and as the text shown on the settings
                // page, and both have to follow the dialog.
                EXPECT_EQ(s.engine_path, "/opt/engine");
                EXPECT_EQ(s.settings_tab.engine_path_text, "/opt/engine");
            } },
        { "Start switches the engine on", Message::StartEngine {},
            [](app::AppState& s) {
                // Only the path is set here, not the start, so the switch from off to on is the
                // work of the message under test.
                classroom(s);
                steps(s, { Message::EnginePathChosen { std::string(TNK_TEST_DIR) } });
            },
            [](State s, Done) { EXPECT_FALSE(s.engine_off); } },
        { "Stop switches it off", Message::StopEngine { false }, with_engine_on,
            [](State s, Done) { EXPECT_TRUE(s.engine_off); } },
        { "the engine's sender arrives",
            Message::EngineReady { runtime::channel<std::string>(4).first }, with_engine_on,
            [](State s, Done) { EXPECT_TRUE(s.engine_sender); } },
        { "the engine's lines arrive",
            Message::EngineOutputReceived { board::EngineOutput {
                "0.30", "e2e4", { "0.30 | e2e4 e7e5", "0.25 | d2d4 d7d5", "" } } },
            with_engine_on,
            [](State s, Done) {
                // In each line the text before the bar is the evaluation and the rest is the move
                // sequence. Its first move becomes the arrow: "0.25 | d2d4 d7d5" gives d2 to d4 at
                // index 1. The third line is empty and must be tolerated.
                EXPECT_EQ(s.engine_eval_text, "0.30");
                EXPECT_EQ(s.engine_arrow, app::SquarePair(sq("e2"), sq("e4")));
                EXPECT_EQ(s.engine_line_arrows[1], app::SquarePair(sq("d2"), sq("d4")));
            } },
        { "the window's identity asks to restore its size",
            Message::WindowIdReceived { runtime::WindowId { 7 } }, nullptr,
            [](State s, Done d) {
                // Until this message arrives the state has no window identity; on arrival the
                // update stores it and asks for the window to be maximized.
                EXPECT_TRUE(s.window_id);
                EXPECT_TRUE(asks<runtime::window_action::Maximize>(d));
            } },
        { "the compact window", Message::ToggleCompactWindow {},
            [](app::AppState& s) {
                steps(s, { Message::WindowIdReceived { runtime::WindowId { 7 } } });
            },
            [](State s, Done d) {
                EXPECT_TRUE(s.compact_window);
                EXPECT_TRUE(asks<runtime::window_action::Resize>(d));
            } },
        { "closing saves the window and closes it", Message::WindowCloseConfirmed { true }, nullptr,
            [](State, Done d) {
                // The settings are read back from the file and not from the state, which shows
                // that the save had reached the disk by the time the message and its jobs were
                // done.
                EXPECT_TRUE(asks<runtime::window_action::Close>(d));
                EXPECT_TRUE(app::read_settings_file(app::settings_path()).settings.maximized);
            } },
        { "the download starts", Message::DownloadDatabase {}, nullptr,
            [](State s, Done) { EXPECT_TRUE(s.downloading); } },
        { "the download is asked for", Message::DownloadRequested {}, nullptr,
            [](State s, Done) { EXPECT_TRUE(s.downloading); } },
        { "the download ends", Message::DownloadFinished {},
            [](app::AppState& s) { steps(s, { Message::DownloadDatabase {} }); },
            [](State s, Done) {
                // The end of the download clears the running flag and also marks the puzzle
                // database as present.
                EXPECT_FALSE(s.downloading);
                EXPECT_TRUE(s.db_present);
            } },
        { "the download's progress", Message::DownloadProgress { "50%" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.download_status, "50%"); } },
        { "the download's status", Message::DownloadStatusChanged { "unpacking" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.download_status, "unpacking"); } },
        { "a book download ends", Message::BookDownloadFinished {}, nullptr,
            [](State s, Done) { EXPECT_EQ(s.status, "Book Download Finished!"); } },
        { "the version check is asked for", Message::CheckForUpdates {}, nullptr,
            [](State, Done d) { EXPECT_EQ(d.jobs, 1u); }, Jobs::Keep },
        { "a newer version",
            Message::VersionChecked { app::VersionInfo { "99.0.0", false, "https://x.org/" } },
            nullptr, [](State s, Done) { EXPECT_TRUE(s.update_info); } },
        { "the report dashboard opens", Message::OpenPlayerReport {}, nullptr,
            [](State s, Done) { EXPECT_TRUE(s.report_open); } },
        { "a report run starts one download per ID",
            Message::PlayerReport { app::PlayerReportMessage::GenerateReport {} },
            [](app::AppState& s) {
                // Both IDs are filled in, one for each service, so two downloads are due.
                steps(s,
                    { Message::PlayerReport { app::PlayerReportMessage::LichessIdChanged { "a" } },
                        Message::PlayerReport {
                            app::PlayerReportMessage::ChessComIdChanged { "b" } } });
            },
            [](State s, Done d) {
                // The jobs are counted and not run, because they would reach the network. The flag
                // shows that the report is marked as running as soon as they are queued.
                EXPECT_EQ(d.jobs, 2u);
                EXPECT_TRUE(s.player_report.analysing);
            },
            Jobs::Keep },
        { "the control centre folds", Message::ControlCenter { C::ToggleCollapsed {} }, nullptr,
            [](State s, Done) { EXPECT_FALSE(s.control_center.expanded); } },
        { "a tick only redraws", Message::Tick {}, nullptr,
            [](State s, Done d) {
                // Neither a job nor a window action may follow, and the game stays as it was. The
                // window test uses this message for its waiting steps for that reason.
                EXPECT_EQ(d.jobs + d.actions.size(), 0u);
                EXPECT_EQ(s.history.size(), 1u);
            } },
    };
}

// A window's picture of the default size, in one grey.
runtime::Screenshot screenshot()
{
    runtime::Screenshot shot;
    shot.width = 1010;
    shot.height = 680;
    // Four bytes a pixel, 1010 * 680 * 4 = 2,747,200 bytes, each of them 128, the alpha included.
    // The buffer has to match the width and height, as the picture effects encode it.
    shot.rgba.assign(std::size_t(shot.width * shot.height * 4), 128);
    return shot;
}

// The game library, the trainer's book, the PGN tools, saved games, pictures and links.
std::vector<Effect> library_effects()
{
    // The three results go to folders of their own, so the saved, appended and pictured files
    // cannot disturb one another. The checks capture the paths by value, since they outlive this
    // function.
    const fs::path saved = app_test::fresh_folder("saved") / "game.pgn";
    const fs::path appended = app_test::fresh_folder("appended") / "games.pgn";
    const fs::path picture = app_test::fresh_folder("picture") / "board.jpg";
    return {
        { "the PGN database from the dialog is read",
            Message::PgnDatabaseChosen { twenty_games.string() }, nullptr,
            [](State s, Done d) {
                // The settings text changes at once, while the games arrive later through the
                // message that the job delivers.
                EXPECT_EQ(s.settings_tab.pgn_path_text, twenty_games.string());
                EXPECT_TRUE(delivers<Message::GamesLoaded>(d));
            } },
        { "Open PGN asks for a file", Message::OpenPgnFile {}, nullptr,
            [](State, Done d) { EXPECT_TRUE(delivers<Message::PgnFileChosen>(d)); } },
        { "a chosen PGN file fills the library", Message::PgnFileChosen { twenty_games.string() },
            nullptr, [](State s, Done) { EXPECT_EQ(s.library_games.size(), 20u); } },
        { "pasted text", Message::LibraryPgnTextChanged { "1. e4 e5 *" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.library_pgn_text, "1. e4 e5 *"); } },
        { "pasted text is read", Message::PasteAndAnalyze {},
            [](app::AppState& s) { steps(s, { Message::LibraryPgnTextChanged { "1. e4 e5 *" } }); },
            [](State, Done d) { EXPECT_TRUE(delivers<Message::GamesLoaded>(d)); } },
        { "loaded games fill the library",
            Message::GamesLoaded { games::parse_pgn_games(app_test::read_file(twenty_games)) },
            nullptr, [](State s, Done) { EXPECT_EQ(s.library_games.size(), 20u); } },
        { "a master game is downloaded", Message::DownloadMasterGame { "abcd1234" }, nullptr,
            [](State, Done d) { EXPECT_EQ(d.jobs, 1u); }, Jobs::Keep },
        { "a downloaded master game goes on the board",
            Message::MasterGameDownloaded { "[White \"Ann\"]\n\n1. d4 d5 *\n" }, nullptr,
            [](State s, Done) {
                // Both half-moves lie in the redo list: a downloaded game is shown from its start,
                // not from its last position.
                EXPECT_EQ(s.mode, PlayMode::Classroom);
                EXPECT_EQ(s.redo_english_san_moves.size(), 2u);
            } },
        { "a library game goes on the board", Message::LibraryGameSelected { 0 },
            [](app::AppState& s) {
                // The selection is an index into the loaded library, so the library has to be
                // filled before game 0 can be chosen.
                steps(s, { Message::PgnFileChosen { twenty_games.string() } });
            },
            [](State s, Done) {
                EXPECT_EQ(s.mode, PlayMode::Classroom);
                EXPECT_EQ(s.white_label, "Ames");
            } },
        { "the book dialog", Message::LoadTrainerBook {}, nullptr,
            [](State, Done d) { EXPECT_TRUE(delivers<Message::TrainerBookFileChosen>(d)); } },
        { "a book from the dialog", Message::TrainerBookFileChosen { chosen_book }, nullptr,
            [](State s, Done) {
                // A path chosen in the dialog is kept as it is, in contrast to the picker's entry
                // below.
                EXPECT_EQ(s.trainer_book_path, std::optional<std::string>(chosen_book));
            } },
        { "a book from the picker", Message::TrainerBookSelected { "My Book (2.50 MB)" }, nullptr,
            [](State s, Done) {
                // The picker sends its display text. The size in brackets is cut off and the rest,
                // with its inner space, becomes a file name in `bin`: "My Book (2.50 MB)" gives
                // "bin/My Book.bin".
                EXPECT_EQ(s.trainer_book_path, std::optional<std::string>("bin/My Book.bin"));
            } },
        { "the book list's filter", Message::OpeningFilterChanged { "sicil" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.book_filter, "sicil"); } },
        { "PGN typed in", Message::PgnInputChanged { "1. e4 e5 *" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.pgn_input, "1. e4 e5 *"); } },
        { "typed PGN goes on the board", Message::AnalyzePgnInput {},
            [](app::AppState& s) {
                steps(s,
                    { Message::PgnInputChanged {
                        "[White \"Ann\"]\n[Black \"Bo\"]\n\n1. e4 e5 *\n" } });
            },
            [](State s, Done) {
                // The name comes from the PGN tags, and again the two half-moves wait in the redo
                // list with the board at the start.
                EXPECT_EQ(s.white_label, "Ann");
                EXPECT_EQ(s.mode, PlayMode::Classroom);
                EXPECT_EQ(s.redo_english_san_moves.size(), 2u);
            } },
        { "Save Game asks where", Message::SaveGame {}, nullptr,
            [](State, Done d) { EXPECT_TRUE(delivers<Message::SaveGameFileChosen>(d)); } },
        { "the game is saved", Message::SaveGameFileChosen { saved.string() },
            [](app::AppState& s) {
                classroom_after(s, { { "e2", "e4" } });
            },
            [saved](State, Done) {
                std::string text = app_test::read_file(saved);
                // The tag and the move are looked for separately, so the check does not depend on
                // the order of tags or on line breaks. The whole text is printed when one is
                // missing.
                EXPECT_NE(text.find("[Event \"Vs Engine\"]"), std::string::npos) << text;
                EXPECT_NE(text.find("e4"), std::string::npos) << text;
            } },
        { "Append Game asks for the file", Message::AppendGame {}, nullptr,
            [](State, Done d) { EXPECT_TRUE(delivers<Message::AppendGameFileChosen>(d)); } },
        { "the game is appended", Message::AppendGameFileChosen { appended.string() },
            [appended](app::AppState& s) {
                // The old game is written just before the message, so the update finds a file that
                // already has content.
                app_test::write_file(appended, "[Event \"Old\"]\n\n1. d4 *\n");
                classroom_after(s, { { "e2", "e4" } });
            },
            [appended](State, Done) {
                std::string text = app_test::read_file(appended);
                // `rfind` with position 0 matches only at the very beginning, so this tests that
                // the old game is still first and was not overwritten; the next line tests that
                // the new one was added.
                EXPECT_EQ(text.rfind("[Event \"Old\"]", 0), 0u) << text;
                EXPECT_NE(text.find("Vs Engine"), std::string::npos) << text;
            } },
        { "the board's picture asks where to save it", Message::ScreenshotTaken { screenshot() },
            nullptr,
            [](State, Done d) { EXPECT_TRUE(delivers<Message::ScreenshotFileChosen>(d)); } },
        { "the board's picture is saved",
            Message::ScreenshotFileChosen { screenshot(), picture.string() }, nullptr,
            [picture](State, Done) {
                // The size limit is low because a picture in one colour compresses to very little;
                // it rules out an empty or cut-off file.
                EXPECT_TRUE(fs::exists(picture) && fs::file_size(picture) > 100);
            } },
        { "the library's search text", Message::LibrarySearchChanged { "Ames" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.library_search, "Ames"); } },
        { "the data files read after start keep the answers fetched meanwhile",
            Message::StartFilesRead { {},
                { { "k1", openings::LichessBookResponse { .white = 7 } },
                    { "k2", openings::LichessBookResponse { .white = 9 } } },
                {}, "lid", "" },
            [](app::AppState& s) {
                // The answer for k1 is in the state before the files are read, as when a lookup
                // finishes sooner than the reading at start.
                steps(s, { Message::MasterMovesReceived { "k1", explorer_answer() } });
            },
            [](State s, Done) {
                // The file's k1, with 7 wins for White, must not replace the answer fetched
                // meanwhile, while k2, known only from the file, is added with its 9. The merge
                // therefore goes key by key, and the state's entry wins.
                EXPECT_EQ(s.master_cache.at("k1"), explorer_answer());
                EXPECT_EQ(s.master_cache.at("k2").white, 9u);
                EXPECT_EQ(s.player_report.lichess_id, "lid");
            } },
        { "the start reads the saved database", Message::Started {},
            [](app::AppState& s) { s.settings.pgn_database_path = twenty_games.string(); },
            [](State, Done d) { EXPECT_TRUE(delivers<Message::GamesLoaded>(d)); } },
        { "the Lichess name", Message::LichessUserChanged { "ann" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.lichess_user, "ann"); } },
        { "the Lichess colour", Message::LichessColorSelected { 1 }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.lichess_color, 1); } },
        { "a Lichess fetch starts", Message::FetchLichessGames {},
            [](app::AppState& s) { steps(s, { Message::LichessUserChanged { "ann" } }); },
            [](State s, Done d) {
                // The state shows the fetch as running at once, and the one job is counted without
                // being run, so no request is sent.
                EXPECT_TRUE(s.lichess_fetching);
                EXPECT_EQ(s.lichess_status, "Fetching last 1000 games for ann...");
                EXPECT_EQ(d.jobs, 1u);
            },
            Jobs::Keep },
        { "fetched Lichess games fill the library",
            Message::LichessGamesFetched { "[White \"Ann\"]\n\n1. e4 *\n", 1, true }, nullptr,
            [](State s, Done d) {
                EXPECT_EQ(s.lichess_status, "Games fetched successfully! Loading into PGN...");
                // Colour 1 selects the file for Black. The fetched text becomes the current PGN
                // database and is then loaded from there, so it passes through the same reading as
                // a file chosen by the user.
                EXPECT_EQ(s.settings.pgn_database_path,
                    platform::app_data_path("LichessBlack.pgn").string());
                EXPECT_EQ(s.panel_tab, views::PanelTab::GameLibrary);
                EXPECT_TRUE(delivers<Message::GamesLoaded>(d));
            } },
        { "the Chess.com name", Message::ChessComUserChanged { "ann" }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.chesscom_user, "ann"); } },
        { "the Chess.com colour", Message::ChessComColorSelected { 1 }, nullptr,
            [](State s, Done) { EXPECT_EQ(s.chesscom_color, 1); } },
        { "a Chess.com fetch starts", Message::FetchChessComGames {},
            [](app::AppState& s) { steps(s, { Message::ChessComUserChanged { "ann" } }); },
            [](State s, Done d) {
                // The flag is set by the update itself and not by the job, so it already holds
                // although the job is kept.
                EXPECT_TRUE(s.chesscom_fetching);
                EXPECT_EQ(d.jobs, 1u);
            },
            Jobs::Keep },
        { "fetched Chess.com games fill the library",
            Message::ChessComGamesFetched { "[White \"Ann\"]\n\n1. e4 *\n", 0, true }, nullptr,
            [](State s, Done d) {
                EXPECT_EQ(s.chesscom_status, "Chess.com games loaded!");
                // Colour 0 selects the file for White. The name ends in `.dat` here, where the
                // Lichess file ends in `.pgn`.
                EXPECT_EQ(s.settings.pgn_database_path,
                    platform::app_data_path("ChessComWhite.dat").string());
                EXPECT_TRUE(delivers<Message::GamesLoaded>(d));
            } },
        { "a web link goes to the launcher", Message::OpenUrl { "https://lichess.org/abc" },
            nullptr,
            [](State, Done) {
                // The link is handed to another process, whose end is not waited for, so the check
                // looks for its output every 20 milliseconds for up to 5 seconds. A launcher that
                // does not run shows up in the comparison as missing text.
                fs::path record = app_test::temp_home() / "launched";
                auto until = Clock::now() + std::chrono::seconds(5);
                while (!fs::exists(record) && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // The line break at the end comes from the script's `printf`; the link itself must
                // arrive unchanged as its first argument.
                EXPECT_EQ(app_test::read_file(record), "https://lichess.org/abc\n");
            } },
    };
}

// Kinds whose handling is not built yet; each says which work builds it.
const std::vector<std::pair<std::size_t, const char*>> not_built = {};

// Runs the four tables and then compares the kinds they touched with the full range of the message
// variant, so a newly added kind fails here until it gets an effect or an entry in `not_built`.
TEST_F(MessageEffects, EveryMessageKindHasItsEffect)
{
    // The launcher of web links, replaced by one that writes down what it was given.
    fs::path bin = app_test::fresh_folder("bin");
    // It writes a temporary file and renames it, so the file the effect waits for is whole.
    const std::string launched = (app_test::temp_home() / "launched").string();
    // The paths stand in single quotes in the script, so spaces in them do no harm; a single quote
    // inside the path would break it.
    app_test::write_file(bin / "xdg-open",
        "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + launched + ".part' && mv '" + launched + ".part' '"
            + launched + "'\n");
    // The search through PATH passes over files without execute permission, so without this an
    // installed launcher could be started instead.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The script's folder goes in front so that it is found first, and the old value is kept
    // because the script itself needs `mv`. The change lasts for the rest of the process.
    std::string path = bin.string() + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);

    // Shared by the four runs, because a kind has to appear in just one of the tables.
    std::set<std::size_t> covered;
    run(board_effects(), covered);
    run(puzzle_effects(), covered);
    run(engine_and_window_effects(), covered);
    run(library_effects(), covered);

    // Every kind has its effect above or is listed as not built.
    for (const auto& [kind, work] : not_built) {
        SCOPED_TRACE(work);
        // Keeps the list honest: a kind that has an effect in the tables may not stay listed as
        // not built.
        EXPECT_FALSE(covered.contains(kind)) << "kind " << kind << " is built: check its effect";
        // Listed kinds count as covered from here on, so the loop below reports only those that
        // are in neither place.
        covered.insert(kind);
    }
    // Variant indices run from 0 to one less than the count, so this visits each kind once and
    // reports every gap in a single run, since the expectation does not stop the loop.
    for (std::size_t kind = 0; kind < app::message_kind_count; ++kind)
        EXPECT_TRUE(covered.contains(kind)) << "kind " << kind << " has no effect checked";
}

}
