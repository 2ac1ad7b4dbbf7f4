// The opening trainer in a real window (an X server of the test's own) driven by the pointer, as
// a new user with Debian's gnuchess book in the program's bin/ folder would use it: Course mode
// from the mode bar, the book from the trainer's picker, the first candidate clicked, a move
// outside the book tried on the board, and then a new game as Black, which the trainer opens.
// Where the radios, the picker and the rows lie is asked of the window itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "app/window_pointer.h"
#include "app/window_script.h"
#include "app/x_button.h"
#include "app/x_server.h"
#include "chess/position.h"
#include "chess/uci.h"
#include "model/message.h"
#include "model/state.h"
#include "openings/polyglot_book.h"
#include "runtime/window.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;
using app_test::BoardBox;
using app_test::take_screenshot;

constexpr int width = 1010, height = 680;
const fs::path gnuchess_book = "/usr/share/games/gnuchess/book.bin";

fs::path new_user()
{
    fs::path root = fs::temp_directory_path() / ("tnk_trainerwin_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    fs::create_directories(root / "run" / "bin");
    fs::copy_file(gnuchess_book, root / "run" / "bin" / "book.bin");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    app::PellmoraConfig settings = app::default_settings();
    settings.play_sound = false;
    app::save_settings(root / "home" / "data" / "Tarnwick" / "settings.json", settings);
    std::ofstream(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv")
        << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n";
    return root;
}

bool in_book(const chess::Position& position, const std::string& uci)
{
    for (const openings::BookMove& m : openings::book_moves_for(gnuchess_book, position))
        if (m.uci == uci)
            return true;
    return false;
}

struct Session {
    std::string failure;
    int code = -1;
    bool course_chosen = false;
    std::string selected_book, book_path;
    std::size_t candidates = 0, rows = 0;
    std::string first_uci;
    // After the first row's click.
    std::vector<std::string> played; // UCI texts of the game
    std::vector<chess::Position> history;
    std::string status_after_pick, opening_after_pick;
    std::optional<runtime::Screenshot> after_pick;
    // After the move outside the book.
    std::string outside, status_outside;
    std::size_t history_outside = 0;
    // The new game as Black.
    std::vector<std::string> black_played;
    std::optional<runtime::Screenshot> after_black;
    BoardBox board;
};

// The centre of an entry of a picker's open menu, whose entries are as high as the picker:
// `place` counts from the picker, 1 the first entry below it, -1 the last one above it.
std::pair<int, int> menu_entry(const runtime::Zone& picker, int place)
{
    return { int(picker.x + 30), int(picker.y + picker.height * (place + 0.5f)) };
}

std::vector<std::string> uci_moves(const app::AppState& state)
{
    std::vector<std::string> moves;
    for (const chess::Move& move : state.game_moves)
        moves.push_back(chess::to_uci(move));
    return moves;
}

Session run_session(app_test::XButton& button)
{
    Session session;
    enum class Phase {
        WaitDatabase,
        FindMode,
        ChooseCourse,
        ChooseWhite,
        ScanPanel,
        FindPicker,
        OpenPicker,
        PickBook,
        FindRows,
        PickRow,
        Outside,
        NewGame,
        Black,
        Done
    };
    Phase phase = Phase::WaitDatabase;
    auto zones = std::make_shared<app_test::WindowZones>();
    app_test::Gestures gestures(button);
    int turns = 0;

    auto fail = [&](std::string why) {
        session.failure = std::move(why);
        phase = Phase::Done;
        return Task::window(runtime::window_action::Close {});
    };
    auto scan = [&] {
        return Task::batch({ app_test::scan_zones(zones, width, height), take_screenshot() });
    };

    session.code = app::run_program([&](app::AppState& state, Message message) -> Task {
        if (std::holds_alternative<Message::Started>(message.kind)) {
            Task started = app::update(state, std::move(message));
            // The user has folded the control centre away, below the trainer's panel.
            state.control_center.expanded = false;
            state.control_center.position = { 800, 630 };
            return Task::batch({ std::move(started), take_screenshot() });
        }
        auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
        if (!taken)
            return app::update(state, std::move(message));
        if (++turns > 3000)
            return fail("stopped waiting in phase " + std::to_string(int(phase)));
        if (gestures.step())
            return take_screenshot();

        switch (phase) {
        case Phase::WaitDatabase:
            if (!state.db_present || turns < 3)
                return take_screenshot();
            session.board = app_test::find_board(taken->screenshot);
            if (session.board.count < 100000)
                return fail("no board on the screen");
            phase = Phase::FindMode;
            return scan();
        case Phase::FindMode:
            if (!zones->has("mode-course"))
                return fail("no Course radio in the window");
            gestures.click(zones->centre("mode-course"));
            phase = Phase::ChooseCourse;
            return take_screenshot();
        case Phase::ChooseCourse:
            session.course_chosen = state.mode == board::PlayMode::Course;
            if (!session.course_chosen)
                return fail("the Course radio did not choose Course");
            gestures.click(zones->centre("side-choice"));
            phase = Phase::ChooseWhite;
            return take_screenshot();
        case Phase::ChooseWhite: {
            // The side picker's menu opens above it: White, Black, Both Sides.
            gestures.click(menu_entry(zones->at("side-choice"), -3));
            phase = Phase::ScanPanel;
            return take_screenshot();
        }
        case Phase::ScanPanel:
            if (state.side_choice != views::SideOption::White)
                return fail("the side picker did not choose White");
            phase = Phase::FindPicker;
            return scan();
        case Phase::FindPicker: {
            if (!zones->has("trainer-book"))
                return fail("no book picker in the window");
            gestures.click(zones->centre("trainer-book"));
            phase = Phase::OpenPicker;
            return take_screenshot();
        }
        case Phase::OpenPicker: {
            // The menu opens below the picker; the book is its only entry.
            gestures.click(menu_entry(zones->at("trainer-book"), 1));
            gestures.wait(2);
            phase = Phase::PickBook;
            return take_screenshot();
        }
        case Phase::PickBook:
            session.selected_book = state.selected_book.value_or("");
            session.book_path = state.trainer_book_path.value_or("");
            session.candidates = state.trainer_book_moves.size();
            if (state.trainer_book_moves.empty())
                return fail("no candidates after picking the book");
            session.first_uci = state.trainer_book_moves.front().uci;
            phase = Phase::FindRows;
            return scan();
        case Phase::FindRows:
            for (std::size_t p = 0; p < session.candidates; ++p)
                session.rows += zones->has("trainer-candidate-" + std::to_string(p));
            if (!zones->has("trainer-candidate-0"))
                return fail("no candidate row in the window");
            gestures.click(zones->centre("trainer-candidate-0"));
            gestures.wait(3);
            phase = Phase::PickRow;
            return take_screenshot();
        case Phase::PickRow: {
            session.played = uci_moves(state);
            session.history = state.history;
            session.status_after_pick = state.status;
            session.opening_after_pick = state.opening_label;
            session.after_pick = taken->screenshot;
            // A move the book does not know, by clicks on its two squares.
            const chess::Position position = state.history.back();
            for (const char* uci : { "e1e2", "g1h3", "b1a3", "h2h4", "a2a4" })
                if (chess::parse_uci(position, uci) && !in_book(position, uci)) {
                    session.outside = uci;
                    break;
                }
            if (session.outside.empty())
                return fail("every pawn move tried is in the book");
            gestures.click(session.board.centre(session.outside.substr(0, 2)));
            gestures.click(session.board.centre(session.outside.substr(2, 2)));
            phase = Phase::Outside;
            return take_screenshot();
        }
        case Phase::Outside:
            session.status_outside = state.status;
            session.history_outside = state.history.size();
            // What the control centre's Reset and the side picker send.
            phase = Phase::NewGame;
            return Task::batch({ app::update(state, Message { Message::NewGame {} }),
                app::update(state, Message { Message::SideSelected { views::SideOption::Black } }),
                take_screenshot() });
        case Phase::NewGame:
            gestures.wait(3);
            phase = Phase::Black;
            return take_screenshot();
        case Phase::Black:
            session.black_played = uci_moves(state);
            session.after_black = taken->screenshot;
            phase = Phase::Done;
            return Task::window(runtime::window_action::Close {});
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
        Session s;
        std::string failure = app_test::with_x_pointer([&s](app_test::XButton& button) {
            fs::path root = new_user();
            s = run_session(button);
            fs::current_path(fs::temp_directory_path());
            fs::remove_all(root);
        });
        if (!failure.empty())
            s.failure = failure;
        return s;
    }();
    return result;
}

// A move shown where the window drew it: its square empty, its target holding the piece.
void expect_shown(const runtime::Screenshot& shot, const BoardBox& board, const std::string& uci)
{
    EXPECT_EQ(app_test::ink(shot, board, uci.substr(0, 2)), 0) << uci;
    EXPECT_GT(app_test::ink(shot, board, uci.substr(2, 2)), 100) << uci;
}

TEST(TrainerWindow, TheBooksMovesArePlayedAndAnswered)
{
    if (!fs::exists(gnuchess_book))
        GTEST_SKIP() << "gnuchess-book is not installed (scripts/packages.sh installs it)";
    const Session& s = session();
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.failure, "");
    EXPECT_TRUE(s.course_chosen);
    EXPECT_EQ(s.book_path, "bin/book.bin");
    EXPECT_EQ(s.selected_book.rfind("book (", 0), 0u) << s.selected_book;
    // Every candidate of the start position has a row.
    EXPECT_GT(s.candidates, 3u);
    EXPECT_EQ(s.rows, s.candidates);

    // The first row's move, then the trainer's reply from the book, both on the board.
    ASSERT_EQ(s.played.size(), 2u);
    EXPECT_EQ(s.played[0], s.first_uci);
    EXPECT_TRUE(in_book(s.history[1], s.played[1])) << s.played[1];
    EXPECT_EQ(s.status_after_pick, "Correct Book Move!");
    EXPECT_NE(s.opening_after_pick, "");
    EXPECT_NE(s.opening_after_pick, "Starting Position");
    ASSERT_TRUE(s.after_pick);
    expect_shown(*s.after_pick, s.board, s.played[0]);
    expect_shown(*s.after_pick, s.board, s.played[1]);

    // The move outside the book is refused and the game stays.
    EXPECT_EQ(s.status_outside, "Not in Book!") << s.outside;
    EXPECT_EQ(s.history_outside, 3u);

    // As Black, the trainer plays White's first move from the book.
    ASSERT_EQ(s.black_played.size(), 1u);
    EXPECT_TRUE(in_book(chess::start_position(), s.black_played[0])) << s.black_played[0];
    ASSERT_TRUE(s.after_black);
    expect_shown(*s.after_black, s.board, s.black_played[0]);
}

}
