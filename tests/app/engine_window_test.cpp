// A new user plays against the engine in a real window (an X server of the test's own, so that
// the window has a real pointer, whose button is pressed through the server): stockfish is the
// engine path in the settings, the user chooses Engine mode and White, plays two moves by clicking
// squares and one by dragging a piece, and each reply of the engine shows on the board where the
// window drew it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "app/window_pointer.h"
#include "app/x_button.h"
#include "app/x_server.h"
#include "board/game_record.h"
#include "chess/uci.h"
#include "model/message.h"
#include "model/state.h"
#include "runtime/window.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;
using app_test::BoardBox;
using Clock = std::chrono::steady_clock;

const char* const stockfish = "/usr/games/stockfish";

fs::path new_user()
{
    fs::path root = fs::temp_directory_path() / ("tnk_engine_window_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    // The puzzle file is there, so the main screen shows; the engine is set in the settings.
    std::ofstream(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv")
        << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n";
    app::PellmoraConfig settings = app::default_settings();
    settings.engine_path = stockfish;
    app::save_settings(root / "home" / "data" / "Tarnwick" / "settings.json", settings);
    return root;
}

enum class Gesture { Click, Drag };

// One move of the user: the first of the candidates that is legal when it is due.
struct UserMove {
    Gesture gesture;
    std::vector<std::string> candidates;
};

const std::vector<UserMove> user_moves {
    { Gesture::Click, { "e2e4" } },
    { Gesture::Click, { "g1f3", "d2d3" } },
    { Gesture::Drag, { "b1c3", "d2d3", "f1e2", "h2h3" } },
};

// A move and the picture of the board once it was drawn.
struct Shown {
    std::string from, to;
    runtime::Screenshot shot;
};

struct Session {
    BoardBox board;
    std::vector<std::string> played; // the user's moves as UCI texts
    std::vector<Shown> user, engine;
    std::vector<std::string> english_san_moves;
    int drops = 0; // the window's answers to a dropped piece
    std::string failure;
    int code = -1;
};

std::string uci_of(const std::string& from, const std::string& to)
{
    return from + to;
}

std::pair<std::string, std::string> squares_of(chess::Move move)
{
    return { chess::square_name(move.from()), chess::square_name(move.to()) };
}

// Runs the program once. Every step happens on the turn of a screenshot, so that each pointer
// event lands in a frame of its own, as the input backend needs.
Session run_session(app_test::XButton& button)
{
    Session session;
    enum class Phase {
        Loading,
        Settling,
        Moving,
        WaitingUser,
        WaitingEngine,
        Done
    } phase
        = Phase::Loading;
    int settled = 0, sub = 0;
    std::size_t next = 0;
    std::string from, to;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    auto waited = Clock::now();

    session.code = app::run_program([&](app::AppState& state, Message message) -> Task {
        if (std::holds_alternative<Message::Started>(message.kind)) {
            Task started = app::update(state, std::move(message));
            // The floating control centre starts over the board's left files; the user has put
            // it away, folded, over the right column.
            state.control_center.expanded = false;
            state.control_center.position = { 720, 40 };
            state.settings.play_sound = false;
            // What the control centre's mode radio and side picker send.
            Task mode = app::update(state, Message::ModeSelected { board::PlayMode::Engine });
            Task side = app::update(state, Message::SideSelected { views::SideOption::White });
            return Task::batch({ std::move(started), std::move(mode), std::move(side),
                app_test::take_screenshot() });
        }
        auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
        if (!taken) {
            if (std::holds_alternative<Message::DropZonesFound>(message.kind))
                ++session.drops;
            return app::update(state, std::move(message));
        }
        auto fail = [&](std::string why) {
            session.failure = std::move(why);
            return Task::window(runtime::window_action::Close {});
        };
        if (Clock::now() > deadline)
            return fail("stopped waiting in phase " + std::to_string(int(phase)) + ", move "
                + std::to_string(next));
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window)
            return fail("no window to point at");

        switch (phase) {
        case Phase::Loading:
            if (!state.db_present || !state.engine_sender || state.engine_off)
                break;
            phase = Phase::Settling;
            break;
        case Phase::Settling:
            // Piece pictures may still be loading in the first frames; the third is settled.
            if (++settled < 3)
                break;
            session.board = app_test::find_board(taken->screenshot);
            if (session.board.count < 100000)
                return fail("no board on the screen");
            phase = Phase::Moving;
            sub = 0;
            break;
        case Phase::Moving: {
            if (sub == 0) {
                chess::Position position = board::current_position(state.board);
                from.clear();
                for (const std::string& uci : user_moves[next].candidates)
                    if (chess::parse_uci(position, uci)) {
                        from = uci.substr(0, 2), to = uci.substr(2, 2);
                        break;
                    }
                if (from.empty())
                    return fail("no candidate of move " + std::to_string(next) + " is legal");
            }
            auto [fx, fy] = session.board.centre(from);
            auto [tx, ty] = session.board.centre(to);
            int step = sub++;
            if (user_moves[next].gesture == Gesture::Click) {
                // Move, press, release on the piece; then the same on the target square.
                const int x = step < 3 ? fx : tx, y = step < 3 ? fy : ty;
                switch (step % 3) {
                case 0:
                    SDL_WarpMouseInWindow(window, x, y);
                    break;
                case 1:
                    button.press();
                    break;
                case 2:
                    button.release();
                    break;
                }
                if (step == 5)
                    phase = Phase::WaitingUser;
            } else {
                // Press on the piece, carry it over in eight steps with the button held, let
                // it go on the target.
                constexpr int steps = 8;
                if (step == 0) {
                    SDL_WarpMouseInWindow(window, fx, fy);
                } else if (step == 1) {
                    button.press();
                } else if (step <= 1 + steps) {
                    int k = step - 1;
                    SDL_WarpMouseInWindow(
                        window, fx + (tx - fx) * k / steps, fy + (ty - fy) * k / steps);
                } else {
                    button.release();
                    phase = Phase::WaitingUser;
                }
            }
            waited = Clock::now();
            break;
        }
        case Phase::WaitingUser:
            if (state.history.size() < 2 * next + 2) {
                if (Clock::now() - waited > std::chrono::seconds(5))
                    return fail("the move " + uci_of(from, to) + " was not played");
                settled = 0;
                break;
            }
            // The frames after the move show it.
            if (++settled < 3)
                break;
            session.played.push_back(uci_of(from, to));
            session.user.push_back({ from, to, taken->screenshot });
            phase = Phase::WaitingEngine;
            settled = 0;
            waited = Clock::now();
            break;
        case Phase::WaitingEngine:
            if (state.history.size() < 2 * next + 3) {
                if (Clock::now() - waited > std::chrono::seconds(20))
                    return fail("the engine did not answer move " + std::to_string(next));
                break;
            }
            // The frames after the reply show it.
            if (++settled < 3)
                break;
            {
                auto [reply_from, reply_to] = squares_of(state.game_moves.back());
                session.engine.push_back({ reply_from, reply_to, taken->screenshot });
            }
            if (++next == user_moves.size()) {
                session.english_san_moves = state.english_san_moves;
                phase = Phase::Done;
                return Task::window(runtime::window_action::Close {});
            }
            phase = Phase::Moving;
            sub = 0;
            break;
        case Phase::Done:
            return Task::none();
        }
        return app_test::take_screenshot();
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

TEST(EngineWindow, ClickedAndDraggedMovesAreAnsweredOnTheBoard)
{
    if (!fs::exists(stockfish))
        GTEST_SKIP() << "stockfish is not installed (scripts/packages.sh installs it)";
    const Session& s = session();
    ASSERT_EQ(s.failure, "");
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.played.size(), 3u);
    ASSERT_EQ(s.engine.size(), 3u);
    EXPECT_EQ(s.played[0], "e2e4");
    EXPECT_EQ(s.drops, 1) << "the dragged move was not a drop";
    ASSERT_EQ(s.english_san_moves.size(), 6u);
    EXPECT_EQ(s.english_san_moves[0], "e4");

    // Each move shows where the window drew it: its square is empty and its target holds the
    // piece (a piece's outline is near black).
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1));
        const Shown& user = s.user[i];
        EXPECT_EQ(app_test::ink(user.shot, s.board, user.from), 0) << user.from;
        EXPECT_GT(app_test::ink(user.shot, s.board, user.to), 100) << user.to;
        const Shown& reply = s.engine[i];
        EXPECT_EQ(app_test::ink(reply.shot, s.board, reply.from), 0)
            << "the engine's reply " << reply.from << reply.to;
        EXPECT_GT(app_test::ink(reply.shot, s.board, reply.to), 100)
            << "the engine's reply " << reply.from << reply.to;
    }
}

}
