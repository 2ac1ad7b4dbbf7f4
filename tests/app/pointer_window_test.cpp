// The program in a real window (an X server of the test's own) driven by the pointer: a new user's
// search finds the one puzzle of a small file, the main screen shows it, and the user solves it
// by clicking the squares where the window drew them. The mouse is moved through SDL itself and
// the button events go through SDL's queue, so every click crosses the same path as a real one:
// SDL, the input backend, the board's hit areas and the square messages they send. SDL's
// offscreen driver never gives its window the pointer's focus, so the input backend would drop
// the pointer there; a virtual X server gives the window a real pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>
#include "app/program.h"
#include "app/update.h"
#include "app/window_pointer.h"
#include "app/x_server.h"
#include "lang/lang.h"
#include "model/message.h"
#include "model/state.h"
#include "runtime/window.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;

fs::path new_user()
{
    fs::path root = fs::temp_directory_path() / ("tnk_pointer_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    std::ofstream csv(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv");
    csv << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n"
        << "00008,r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24,f2g3 e6e7 b2b1 b3c1 "
           "b1c1 h6c1,1913,75,94,6230,crushing hangingPiece long middlegame,"
           "https://lichess.org/787zsVup/black#48,\n";
    return root;
}

using app_test::BoardBox;
using app_test::dark_square;
using app_test::find_board;
using app_test::light_square;
using app_test::Pixels;
using app_test::push_button;
using app_test::take_screenshot;

// What one click left behind, read from the state once the frames after it were drawn.
struct ClickResult {
    std::string square;
    std::optional<std::uint8_t> selected;
    std::string status;
    std::size_t moves = 0;
};

struct Session {
    std::optional<runtime::Screenshot> loaded; // the settled main screen with the puzzle
    BoardBox board;
    std::vector<ClickResult> clicks;
    std::string failure;
    int code = -1;
};

// The user's clicks: the opponent's first move is made on load; White plays e7, Nc1 and Qxc1#.
const std::vector<std::string> solution_clicks { "e6", "e7", "b3", "c1", "h6", "c1" };

// Runs the program once: search, wait for the settled screen, then click the solution. Every
// step happens on the turn of a screenshot, so each one lands in a frame of its own (the input
// backend needs the press and the release in different frames).
Session run_session()
{
    Session session;
    enum class Phase {
        WaitDatabase,
        Searching,
        Settling,
        Clicking,
        Done
    } phase
        = Phase::WaitDatabase;
    int settled = 0, turns = 0;
    std::size_t click = 0;
    int sub = 0; // 0 move the mouse, 1 press, 2 release, 3 and 4 let frames pass, 5 record
    session.code = app::run_program([&](app::AppState& state, Message message) -> Task {
        if (std::holds_alternative<Message::Started>(message.kind)) {
            Task started = app::update(state, std::move(message));
            // The floating control centre starts over the board's left files; the user has
            // put it away, folded, over the right column.
            state.control_center.expanded = false;
            state.control_center.position = { 720, 40 };
            return Task::batch({ std::move(started), take_screenshot() });
        }
        auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
        if (!taken)
            return app::update(state, std::move(message));
        if (++turns > 2000) {
            session.failure = "stopped waiting in phase " + std::to_string(int(phase));
            return Task::window(runtime::window_action::Close {});
        }
        switch (phase) {
        case Phase::WaitDatabase:
            if (!state.db_present)
                return take_screenshot();
            phase = Phase::Searching;
            return Task::batch({ Task::done(Message { Message::SearchTab {
                                     app::SearchMessage { app::SearchMessage::Search {} } } }),
                take_screenshot() });
        case Phase::Searching:
            if (state.search_tab.searching || state.puzzles.empty()
                || state.puzzle_solved != app::puzzle_unsolved)
                return take_screenshot();
            phase = Phase::Settling;
            return take_screenshot();
        case Phase::Settling:
            // Piece pictures may still be loading in the first frames; the third is settled.
            if (++settled < 3)
                return take_screenshot();
            session.loaded = taken->screenshot;
            session.board = find_board(taken->screenshot);
            if (session.board.count < 100000) {
                session.failure = "no board on the screen after the search";
                return Task::window(runtime::window_action::Close {});
            }
            phase = Phase::Clicking;
            return take_screenshot();
        case Phase::Clicking: {
            SDL_Window* window = SDL_GL_GetCurrentWindow();
            if (!window) {
                session.failure = "no window to point at";
                return Task::window(runtime::window_action::Close {});
            }
            auto [x, y] = session.board.centre(solution_clicks[click]);
            switch (sub++) {
            case 0:
                SDL_WarpMouseInWindow(window, x, y);
                break;
            case 1:
                push_button(window, SDL_MOUSEBUTTONDOWN, x, y);
                break;
            case 2:
                push_button(window, SDL_MOUSEBUTTONUP, x, y);
                break;
            case 3:
            case 4:
                break;
            default:
                session.clicks.push_back({ solution_clicks[click], state.selected_square,
                    state.status, state.san_moves.size() });
                sub = 0;
                if (++click == solution_clicks.size()) {
                    phase = Phase::Done;
                    return Task::window(runtime::window_action::Close {});
                }
            }
            return take_screenshot();
        }
        case Phase::Done:
            break;
        }
        return Task::none();
    });
    return session;
}

const Session& session()
{
    static Session result = [] {
        app_test::XServer x;
        if (!x.failure().empty()) {
            Session s;
            s.failure = x.failure();
            return s;
        }
        fs::path root = new_user();
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        Session s = run_session();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
        return s;
    }();
    return result;
}

constexpr std::uint8_t square_index(const std::string& name)
{
    return std::uint8_t((name[0] - 'a') + (name[1] - '1') * 8);
}

TEST(PointerWindow, MainScreenShowsTheSearchedPuzzle)
{
    const Session& s = session();
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.failure, "");
    ASSERT_TRUE(s.loaded);
    const runtime::Screenshot& shot = *s.loaded;
    ASSERT_EQ(shot.width, 1010);
    ASSERT_EQ(shot.height, 680);
    Pixels pixels { shot };
    const BoardBox& b = s.board;
    int side = b.right - b.left + 1;
    EXPECT_NEAR(side, 8 * 68, 3);
    EXPECT_NEAR(b.bottom - b.top + 1, side, 3);
    EXPECT_GT(pixels.count(b.left, b.top, b.right, b.bottom, light_square, 3), 30000);
    EXPECT_GT(pixels.count(b.left, b.top, b.right, b.bottom, dark_square, 3), 30000);

    // The pieces of the puzzle after the opponent's first move, where the start position has
    // none, and empty squares where it has pawns: a piece's outline is near black.
    int q = b.square();
    auto ink = [&](const std::string& name) {
        auto [x, y] = b.centre(name);
        return pixels.count(
            x - q / 2 + 4, y - q / 2 + 4, x + q / 2 - 4, y + q / 2 - 4, 0x000000, 60);
    };
    for (const char* occupied : { "e6", "h6", "g3", "d5", "b3", "e7", "b2" })
        EXPECT_GT(ink(occupied), 100) << occupied;
    for (const char* empty : { "e2", "g7", "d7", "f2", "c4" })
        EXPECT_EQ(ink(empty), 0) << empty;

    // The player bars above and below the board, then the status line's text and the mode
    // bar's radios.
    EXPECT_GT(pixels.count(b.left, b.top - 40, b.right, b.top, 0x000000, 80), 20) << "top bar";
    EXPECT_GT(pixels.count(b.left, b.bottom + 1, b.right, b.bottom + 40, 0x000000, 80), 20)
        << "bottom bar";
    EXPECT_GT(pixels.count(b.left, b.bottom + 40, b.right, shot.height, 0x000000, 80), 50)
        << "status line";
    EXPECT_GT(pixels.count(b.left, b.bottom + 40, b.right, shot.height, 0xE94C62, 20), 20)
        << "mode bar";
}

TEST(PointerWindow, ClicksOnTheDrawnSquaresSolveThePuzzle)
{
    const Session& s = session();
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.failure, "");
    ASSERT_EQ(s.clicks.size(), solution_clicks.size());
    const std::string correct = app::translate(app::Language::English, "correct_move");
    // Black moves first, so the list opens with a gap and the opponent's move; each right move
    // of the user adds itself and the reply.
    const std::size_t moves_after[] = { 2, 4, 4, 6, 6, 7 };
    for (std::size_t i = 0; i < s.clicks.size(); ++i) {
        const ClickResult& c = s.clicks[i];
        SCOPED_TRACE("click " + std::to_string(i) + " on " + c.square);
        if (i % 2 == 0) {
            ASSERT_TRUE(c.selected) << "the click did not select its square; status " << c.status
                                    << ", moves " << c.moves;
            EXPECT_EQ(*c.selected, square_index(c.square));
        }
        EXPECT_EQ(c.moves, moves_after[i]);
        if (i == 1 || i == 3) {
            EXPECT_EQ(c.status, correct);
        }
    }
    EXPECT_EQ(s.clicks.back().status, app::translate(app::Language::English, "all_puzzles_done"));
}

}
