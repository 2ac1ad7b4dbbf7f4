// The Reference DB page in a real window (an X server of the test's own, so the pointer is
// real), with the masters explorer and the game export on the loopback interface: a new user
// in Classroom sees the explorer's answer, clicks a move and then a top game; a user whose
// requests the explorer refuses sees the statistics of the game library instead, and the crawl
// asks nothing more. Each run of the program happens in a child process of its own.
#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "app/window_pointer.h"
#include "app/x_button.h"
#include "app/x_server.h"
#include "model/message.h"
#include "model/state.h"
#include "net/loopback_server.h"
#include "openings/master_crawl.h"
#include "platform/app_data.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;
using Clock = std::chrono::steady_clock;

// The explorer double compares the `fen` parameter with these keys as whole strings, so castling
// rights, en passant square and move counters must be spelled exactly as the program sends them.
// After 1.e4 the key names e3 as the en passant square, although no black pawn could capture
// there.
const std::string start_key = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const fs::path twenty_games = fs::path(TNK_TEST_DIR) / "fixtures" / "twenty_games.pgn";

// The totals agree with the rows: White 3 + 2 = 5, draws 1 + 2 = 3, Black 1 + 1 = 2. The two rows
// are what the first click of the Classroom test waits for, and the empty top game list keeps its
// later wait for one game from holding too early.
const char* const start_answer = R"({"white":5,"draws":3,"black":2,"moves":[
    {"uci":"e2e4","san":"e4","white":3,"draws":1,"black":1},
    {"uci":"d2d4","san":"d4","white":2,"draws":2,"black":1}],"topGames":[]})";
// This answer leaves out the position's totals, the draws and Black's wins, and gives Anand no
// rating. The canned PGN has no rating tags, so the 2850 in the expected label can come only from
// here.
const char* const e4_answer = R"({"moves":[{"uci":"e7e5","san":"e5","white":1}],
    "topGames":[{"id":"canned1","white":{"name":"Carlsen","rating":2850},
    "black":{"name":"Anand"},"winner":"black","year":2014}]})";
// Three full moves make six half-moves, the number the Classroom test waits for in the redo list
// once the game is loaded.
const char* const canned_game
    = "[White \"Carlsen\"]\n[Black \"Anand\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 0-1\n";

// The explorer and the game export of one run, in the child process.
struct Lichess {
    LoopbackServer loopback;
    // The request handlers run on the server's threads while the checks run on the program's, so
    // `asked` and `games` are read and written under this lock.
    std::mutex mutex;
    // The body is sent whatever the status is. With 401 a client that ignored the status would
    // still get usable rows, which the refused test would notice by their counts.
    int explorer_status = 200;
    std::vector<std::string> asked;
    std::vector<std::string> games;

    // Both routes capture `this` and must be in place before the server starts, or an early
    // request would find no handler. A position other than the two known ones gets an empty move
    // list, so a crawl that goes deeper ends up with nothing to follow.
    Lichess()
    {
        loopback.server().Get(
            "/masters", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                std::string fen = request.get_param_value("fen");
                asked.push_back(fen);
                response.status = explorer_status;
                response.set_content(fen == start_key ? start_answer
                        : fen == after_e4             ? e4_answer
                                                      : R"({"moves":[]})",
                    "application/json");
            });
        loopback.server().Get(R"(/game/export/.*)",
            [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                games.push_back(request.path);
                response.set_content(canned_game, "application/x-chess-pgn");
            });
        loopback.start();
    }
    // Takes the lock itself, so a caller that already holds `mutex` must read `asked` directly
    // instead.
    std::size_t requests()
    {
        std::lock_guard lock(mutex);
        return asked.size();
    }
};

// Builds a home, a data folder and a working folder for one run, and points the process at them.
// It changes environment variables and the current directory, which belong to the whole process,
// so it is called in the forked child. The caller removes the returned folder.
fs::path new_user(const std::string& name, bool with_library)
{
    fs::path root = fs::temp_directory_path()
        / ("tnk_master_window_" + name + "_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same number would otherwise mix its settings
    // and caches into this run.
    fs::remove_all(root);
    fs::path data = root / "home" / "data" / "Tarnwick";
    fs::create_directories(data);
    // `run` does not exist yet, so the contents of `data` land directly in it, and relative paths
    // resolve there once it is the current directory.
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    // Only the header line is written: the puzzle file is present but holds no puzzles. The
    // temporary stream is closed at the end of the statement, before the program can read the
    // file.
    std::ofstream(data / "lichess_db_puzzle.csv")
        << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n";
    app::PellmoraConfig settings = app::default_settings();
    settings.play_sound = false;
    if (with_library)
        settings.pgn_database_path = twenty_games.string();
    app::save_settings(data / "settings.json", settings);
    return root;
}

// One step of the user, taken on the turn of a screenshot once `ready` holds: a click on the
// element with the ID, or a message sent by a widget that is not under test.
struct Step {
    // Asked again on each screenshot turn while the step waits. It must hold on three turns in a
    // row before the step is taken.
    std::function<bool(const app::AppState&)> ready;
    std::string click_id; // empty: send `message`
    // Must be set when `click_id` is empty, because it is then dereferenced without a test; a
    // click step leaves it empty.
    std::optional<Message> message;
};

struct UserRun {
    // Taken strictly in order; the next one is not looked at until the current one has been sent
    // or its click has settled.
    std::vector<Step> steps;
    // What must hold at the end, given the state and the explorer; the failures found.
    std::function<std::string(const app::AppState&, Lichess&)> check;
    int explorer_status = 200;
};

// Runs the program with the user's steps; the failures, empty when none.
std::string run_program(const UserRun& run, Lichess& lichess, app_test::XButton& button)
{
    // The screenshots are the clock of this loop: each turn does a little work and asks for the
    // next screenshot, whose arrival starts the next turn. The variables here keep the place
    // between turns and are captured by reference, which works because `app::run_program` returns
    // before they go out of scope.
    std::string failure;
    std::size_t next = 0;
    // A click goes from Waiting through Scanning, Pressing and Settling back to Waiting, and
    // `next` advances at the end. A step that sends a message stays in Waiting and advances at
    // once.
    enum class Sub { Waiting, Scanning, Pressing, Settling } sub = Sub::Waiting;
    int probe_y = 0, frames = 0;
    std::optional<runtime::Zone> found;
    bool scanned = false;
    // One limit of 60 seconds for the whole run, not for each step, so a condition that stays
    // false ends as a reported step number instead of a hang.
    auto deadline = Clock::now() + std::chrono::seconds(60);

    int code = app::run_program([&](app::AppState& state, Message message) -> Task {
        // The explorer is replaced before `app::update` sees the start message, so that no lookup
        // begun by the start can go to the public service. The screenshot batched with it sets the
        // loop going.
        if (std::holds_alternative<Message::Started>(message.kind)) {
            // The program as built for this test: both addresses on the loopback server.
            openings::ExplorerEndpoints endpoints;
            endpoints.explorer_base = lichess.loopback.url("");
            endpoints.game_base = endpoints.explorer_base;
            endpoints.allow_plain_http_for_loopback = true;
            state.master_explorer = std::make_shared<openings::MasterExplorer>(
                platform::app_data_path("megadatabase.json"), endpoints,
                [] { return app::load_settings().lichess_api_token; });
            state.control_center.expanded = false;
            state.control_center.position = { 10, 600 }; // folded, over the board's corner
            return Task::batch(
                { app::update(state, std::move(message)), app_test::take_screenshot() });
        }
        // Other messages pass to the program untouched. Screenshots are kept back, because the
        // program's own answer to one is to ask where to save the picture.
        auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
        if (!taken)
            return app::update(state, std::move(message));
        auto fail = [&](std::string why) {
            failure = std::move(why);
            return Task::window(runtime::window_action::Close {});
        };
        if (Clock::now() > deadline)
            return fail("stopped waiting at step " + std::to_string(next));
        // The check runs on the first turn after the last step, inside the update call, while the
        // state and the server are both still alive.
        if (next == run.steps.size()) {
            failure = run.check(state, lichess);
            return Task::window(runtime::window_action::Close {});
        }
        const Step& step = run.steps[next];
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window)
            return fail("no window to point at");
        switch (sub) {
        case Sub::Waiting:
            // Losing readiness starts the count again, so the three frames are consecutive.
            if (!step.ready(state)) {
                frames = 0;
                break;
            }
            // Three drawn frames after it is ready, so the page shows what the state holds.
            if (++frames < 3)
                break;
            if (step.click_id.empty()) {
                // The step is advanced before its message is delivered, so the next turn cannot
                // send it twice.
                ++next, frames = 0;
                return Task::batch({ Task::done(*step.message), app_test::take_screenshot() });
            }
            // Clears what an earlier click left behind; an old `found` would send the pointer to
            // the previous element.
            sub = Sub::Scanning, probe_y = 0, found.reset(), scanned = false;
            break;
        case Sub::Scanning: {
            // The reply to the query of the last turn is looked at before the probe moves on, so a
            // hit is not passed over.
            if (found) {
                sub = Sub::Pressing, frames = 0;
                break;
            }
            // The first probe is at the top edge and each later one 6 pixels lower. In a window
            // 680 pixels high they fall on 0, 6, 12 and so on to 678, that is 114 probes; the
            // next, at 684, is past the edge and fails the step.
            if (scanned)
                probe_y += 6;
            int width = 0, height = 0;
            SDL_GetWindowSize(window, &width, &height);
            if (probe_y >= height)
                return fail("no element \"" + step.click_id + "\" on the screen");
            scanned = true;
            // The probe runs down one column, 260 pixels in from the right edge, so an element
            // must cross that column to be found. The reply is passed through `found`, and the
            // callback returns no message, so the program's state is not touched by the search.
            runtime::window_action::FindZones query { float(width - 260), float(probe_y),
                { step.click_id } };
            return Task::batch(
                { Task::window(query,
                      [&found](const runtime::WindowReply& reply) -> std::optional<Message> {
                          auto* zones = std::get_if<runtime::Zones>(&reply);
                          if (zones && !zones->empty())
                              found = zones->front();
                          return std::nullopt;
                      }),
                    app_test::take_screenshot() });
        }
        case Sub::Pressing: {
            int x = int(found->x + found->width / 2), y = int(found->y + found->height / 2);
            // Moving, pressing and releasing take a turn each. The button acts where the X pointer
            // is, so the pointer has to arrive first, and the program gets a frame to notice it.
            switch (frames++) {
            case 0:
                SDL_WarpMouseInWindow(window, x, y);
                break;
            case 1:
                button.press();
                break;
            case 2:
                button.release();
                sub = Sub::Settling, frames = 0;
                break;
            }
            break;
        }
        case Sub::Settling:
            // Waits three turns after the release before the next step's condition is tested,
            // which gives the program time to handle the click.
            if (++frames >= 3)
                sub = Sub::Waiting, frames = 0, ++next;
            break;
        }
        // Every branch that broke out of the switch ends here. Without this request no further
        // screenshot would arrive and the run would stand still.
        return app_test::take_screenshot();
    });
    // A bad exit code is added even when the check found nothing, so it alone makes the result
    // non-empty and fails the test.
    if (code != 0)
        failure += " (the program ended with " + std::to_string(code) + ")";
    return failure;
}

// Runs `run` in a child process with the X server's display; the child's failures.
std::string in_child(const std::string& display, const std::string& name, bool with_library,
    std::function<UserRun()> make_run)
{
    // The path is fixed before the fork, so parent and child agree on it although their process
    // numbers differ.
    fs::path report = fs::temp_directory_path()
        / ("tnk_master_window_report_" + name + "_" + std::to_string(::getpid()));
    fs::remove(report);
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        // The environment is complete before the program starts in this process; the parent keeps
        // its own home, display and current directory.
        fs::path root = new_user(name, with_library);
        std::string failures;
        {
            // The inner block closes the server and the pointer's connection before the folders
            // are removed. `_Exit` below runs no destructors, so nothing outside a scope like this
            // would be cleaned up.
            app_test::XButton button(display);
            Lichess lichess;
            UserRun run = make_run();
            lichess.explorer_status = run.explorer_status;
            failures = button.ready() ? run_program(run, lichess, button)
                                      : "the X server offers no XTEST";
        }
        // The temporary stream writes and closes here, which matters because `_Exit` flushes
        // nothing.
        std::ofstream(report) << failures;
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
        // Leaves without returning, otherwise the child would go on through the rest of the
        // parent's tests.
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal did not exit normally and is reported here, without reading the
    // report.
    if (!WIFEXITED(status))
        return "the program crashed";
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(report);
    return text.str();
}

auto any = [](const app::AppState&) { return true; };

Step send(Message message)
{
    return { any, "", std::move(message) };
}

class MasterWindow : public ::testing::Test {
protected:
    // One X server serves the tests of this suite. If it cannot start, `SetUp` skips them with its
    // reason instead of failing them.
    static void SetUpTestSuite() { s_x = new app_test::XServer(); }
    static void TearDownTestSuite()
    {
        delete s_x;
        s_x = nullptr;
    }
    void SetUp() override
    {
        if (!s_x->failure().empty())
            GTEST_SKIP() << s_x->failure();
    }
    static app_test::XServer* s_x;
};
app_test::XServer* MasterWindow::s_x = nullptr;

TEST_F(MasterWindow, ClassroomShowsTheAnswerAndClicksPlayAMoveAndLoadATopGame)
{
    std::string failures = in_child(s_x->display(), "answer", false, [] {
        UserRun run;
        // The last step sends a Tick, which only redraws; its purpose is the wait before it, so
        // that the check does not run until the six half-moves are loaded.
        run.steps = {
            send(Message::ModeSelected { board::PlayMode::Classroom }),
            send(Message::PanelTabSelected { views::PanelTab::MasterMoves }),
            { [](const app::AppState& s) { return s.master_move_rows.size() == 2; },
                "master-move-0", std::nullopt },
            { [](const app::AppState& s) { return s.master_game_rows.size() == 1; },
                "master-game-0", std::nullopt },
            { [](const app::AppState& s) { return s.redo_english_san_moves.size() == 6; }, "",
                Message { Message::Tick {} } },
        };
        run.check = [](const app::AppState& s, Lichess& lichess) {
            std::string failures;
            if (s.white_label != "Carlsen (2850)" || s.black_label != "Anand")
                failures += "labels " + s.white_label + " / " + s.black_label + "\n";
            // A loaded game stands at its start position: the moves lie in the redo list and the
            // played list is empty.
            if (!s.english_san_moves.empty())
                failures += "the loaded game is not at its start\n";
            // The crawl may still be adding requests while this runs. The lists are read directly
            // under the lock, because `requests()` would try to take it again.
            std::lock_guard lock(lichess.mutex);
            // Comparing the whole list catches a wrong ID, a missing download and a repeated one
            // alike.
            if (lichess.games != std::vector<std::string> { "/game/export/canned1" })
                failures += "the top game was not asked for once\n";
            // The crawl asks for the position after 1.e4 too, perhaps before the click does.
            if (lichess.asked.empty() || lichess.asked[0] != start_key
                || std::count(lichess.asked.begin(), lichess.asked.end(), after_e4) == 0)
                failures += "the explorer was not asked for the start and 1.e4\n";
            return failures;
        };
        return run;
    });
    EXPECT_EQ(failures, "");
}

TEST_F(MasterWindow, RefusedRequestsShowTheLibraryAndNoCrawlFollows)
{
    std::string failures = in_child(s_x->display(), "refused", true, [] {
        UserRun run;
        run.explorer_status = 401;
        // Sixteen of the twenty library games open 1.e4.
        auto library_rows = [](const app::AppState& s) {
            // The row list is tested for being empty before `front()` is used. Sixteen games
            // cannot come from the canned answer, which gives e4 only 3 + 1 + 1 = 5, so the count
            // proves that the row is the library's.
            return !s.library_games.empty() && !s.master_move_rows.empty()
                && s.master_move_rows.front().move == "e4"
                && s.master_move_rows.front().games == 16;
        };
        // The mode is changed only after the twenty games are loaded, so the library can answer as
        // soon as the explorer refuses. The closing Tick again serves as a wait, here for the
        // clicked move to be played.
        run.steps = {
            { [](const app::AppState& s) { return s.library_games.size() == 20; }, "",
                Message { Message::ModeSelected { board::PlayMode::Classroom } } },
            send(Message::PanelTabSelected { views::PanelTab::MasterMoves }),
            { library_rows, "master-move-0", std::nullopt },
            { [](const app::AppState& s) { return s.english_san_moves.size() == 1; }, "",
                Message { Message::Tick {} } },
        };
        run.check = [](const app::AppState& s, Lichess& lichess) {
            std::string failures;
            if (s.english_san_moves != std::vector<std::string> { "e4" })
                failures += "the library's move was not played\n";
            // Two lookups, each refused; nothing else, not even after a while.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // The pause above holds up the program's own thread, while the server can go on
            // counting requests made from other threads. The two expected are the start position
            // and the position after 1.e4.
            if (lichess.requests() != 2)
                failures
                    += "the explorer was asked " + std::to_string(lichess.requests()) + " times\n";
            return failures;
        };
        return run;
    });
    EXPECT_EQ(failures, "");
}

}
