// A new user fetches games in a real window (an X server of the test's own, whose pointer
// button is pressed through the server), with a loopback server standing in for both online
// services: Chess.com's games of Black, then Lichess's of White by a click on the fetch button;
// the games fill the library page, a search leaves one row, a click on its result badge puts
// the game on the board at its start with its moves on the Notation page, and the next start
// reads the fetched database again. Each run of the program is a child process, since the
// settings read at start are read once per process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>
#include "app/program.h"
#include "app/update.h"
#include "app/window_pointer.h"
#include "app/x_button.h"
#include "app/x_server.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "model/message.h"
#include "model/state.h"
#include "net/loopback_server.h"
#include "platform/app_data.h"
#include "views/notation_page.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;
using Clock = std::chrono::steady_clock;

// The second game is the only one with a 0-1 result and the only one against Birch, so the search
// and the badge colour both single it out. It also carries the comment that is looked for after
// loading.
const std::string lichess_games
    = "[Event \"Club\"]\n[White \"Ann Example\"]\n[Black \"Cole Dana\"]\n"
      "[Result \"1-0\"]\n[Date \"2021.03.04\"]\n\n"
      "1. d4 d5 2. c4 e6 1-0\n\n"
      "[Event \"Club\"]\n[White \"Ann Example\"]\n[Black \"Rowan Birch\"]\n"
      "[Result \"0-1\"]\n[Date \"2022.05.06\"]\n\n"
      "1. e4 { A sound start } e5 2. Nf3 Nc6 3. Bb5 a6 0-1\n\n"
      "[Event \"Club\"]\n[White \"Ann Example\"]\n[Black \"Eli Ford\"]\n"
      "[Result \"1/2-1/2\"]\n[Date \"2023.07.08\"]\n\n"
      "1. c4 c5 1/2-1/2\n";

// Builds a user's home and a working directory under a folder named after the process, and points
// the environment at them. It has to run before the children are forked, since they inherit the
// environment and the working directory.
fs::path new_user()
{
    fs::path root
        = fs::temp_directory_path() / ("tnk_library_window_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    // The program runs in a copy of the shipped data, so whatever it writes there does not reach
    // the source tree.
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    // The puzzle file is there, so the main screen shows.
    std::ofstream(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv")
        << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n";
    // The stream above was a temporary, so the puzzle file is closed and complete by now.
    return root;
}

// The centre of the pixels of one colour in the right column, if there are enough of them.
std::optional<std::pair<int, int>> find_colour(
    const runtime::Screenshot& shot, std::uint32_t rgb, int at_least)
{
    app_test::Pixels pixels { shot };
    // Sums of the coordinates and the count of matching pixels; their quotient is the centre. Two
    // pixels at x 700 and 702 give 701.
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 600; x < shot.width; ++x)
            if (pixels.is(x, y, rgb, 3))
                sx += x, sy += y, ++n;
    // Too few pixels count as not found. As the callers ask for at least 50, this also keeps the
    // division from having a count of zero.
    if (n < at_least)
        return std::nullopt;
    return std::pair { int(sx / n), int(sy / n) };
}

// The step the user is at, for the report of a run that stopped waiting.
std::string waiting_for;

constexpr std::uint32_t lichess_button = 0x3D85C7; // the fetch button, not hovered
constexpr std::uint32_t loss_badge = 0xF5D9D9; // a "0-1" badge

// One program run: `step` gets each settled turn's state and screenshot and says whether the
// user is done. The failures the run found, from its report file.
using Step = std::function<bool(
    app::AppState&, const runtime::Screenshot&, std::string& failures, std::vector<Task>& sent)>;

// Forks, runs the program in the child with its messages intercepted, and returns the failures as
// text, empty when there are none. The child works on copies of whatever `step` refers to, so
// nothing it changes reaches the parent except through the report file.
std::string run_in_child(const std::string& display, const std::string& base, Step step)
{
    // Named before the fork, so parent and child agree on the path. Both sessions use the same
    // name, which is why an older report is removed first.
    fs::path report
        = fs::temp_directory_path() / ("tnk_library_report_" + std::to_string(::getpid()));
    fs::remove(report);
    pid_t child = ::fork();
    if (child == 0) {
        std::string failures;
        // The time limit is looked at when a screenshot arrives, not by a timer.
        auto deadline = Clock::now() + std::chrono::seconds(60);
        int code = app::run_program([&](app::AppState& state, Message message) -> Task {
            if (std::holds_alternative<Message::Started>(message.kind)) {
                // The program's own start comes first and the changes below follow it, so that it
                // cannot overwrite them.
                Task started = app::update(state, std::move(message));
                // The floating control centre starts over the board; the user has put it away.
                state.control_center.expanded = false;
                state.control_center.position = { 720, 640 };
                state.settings.play_sound = false;
                state.game_services.lichess_base = base;
                state.game_services.chesscom_base = base;
                state.game_services.allow_plain_http_for_loopback = true;
                // This first screenshot sets the rhythm: each one that arrives runs one step, and
                // each step that is not the last asks for the next.
                return Task::batch({ std::move(started), app_test::take_screenshot() });
            }
            auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
            // Other messages, such as results of the fetches, take the program's normal way.
            if (!taken)
                return app::update(state, std::move(message));
            if (Clock::now() > deadline) {
                failures += "stopped waiting for " + waiting_for + "\n";
                return Task::window(runtime::window_action::Close {});
            }
            std::vector<Task> sent;
            // The step is called before the failures are looked at, so a failure it adds ends the
            // run in the same turn.
            if (step(state, taken->screenshot, failures, sent) || !failures.empty())
                return Task::window(runtime::window_action::Close {});
            sent.push_back(app_test::take_screenshot());
            return Task::batch(std::move(sent));
        });
        if (code != 0)
            failures += "the program ended with " + std::to_string(code) + "\n";
        // The temporary stream is closed at the end of this statement. It has to be, because the
        // exit below flushes nothing.
        std::ofstream(report) << failures;
        // Ends the child without running destructors or exit handlers, so its copies of the
        // parent's X server, loopback server and test framework are not shut down from here.
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // False when a signal ended the child; the report cannot be relied on then, so it is not read.
    if (!WIFEXITED(status))
        return "the program crashed\n";
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a widget sends, as the program's loop hands it over.
Task send(Message message)
{
    return Task::done(std::move(message));
}

// The failures of the first run and of the restart; an empty text means that the run passed.
struct Session {
    std::string first, second;
};

// Sets up the X server, the services and the user's folders, then runs the program twice on them.
// The servers stay in this process, and the children reach them over their sockets.
Session run_sessions()
{
    Session session;
    app_test::XServer x;
    // Without a display neither run can take place; the reason is returned as the first run's
    // failure, so the test reports it.
    if (!x.failure().empty()) {
        session.first = x.failure();
        return session;
    }
    LoopbackServer services;
    services.server().Get(R"(/api/games/user/(.*))",
        [](const httplib::Request& request, httplib::Response& response) {
            // The whole target is compared, including the count and the colour, so a wrongly built
            // request gets a 404 and no games.
            if (request.target == "/api/games/user/ann_example?max=1000&color=white")
                response.set_content(lichess_games, "application/x-chess-pgn");
            else
                response.status = 404;
        });
    const std::string base = services.url("");
    services.server().Get("/pub/player/ann_example/games/archives",
        [base](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                R"({"archives":[")" + base + R"(/pub/player/ann_example/games/2024/01"]})",
                "application/json");
        });
    services.server().Get("/pub/player/ann_example/games/2024/01",
        [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                R"({"games":[{"white":{"username":"Gil Hart"},)"
                R"("black":{"username":"Ann_Example"},)"
                R"("pgn":"[White \"Gil Hart\"]\n[Black \"Ann Example\"]\n\n1. e4 c5 0-1"}]})",
                "application/json");
        });
    services.start();

    fs::path root = new_user();
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);

    // The step is called once per screenshot and cannot wait inside, so the user's progress is
    // kept as a phase. Each call either stays in its phase or moves to the next one, in the order
    // listed.
    enum class Phase { Settling, ChessCom, Lichess, Pressing, Fetched, Picking, Loaded };
    Phase phase = Phase::Settling;
    // `frames` counts the turns within a phase and is set back when a phase that counts begins;
    // `sub` tells the press from the release.
    int frames = 0, sub = 0;
    std::pair<int, int> target;
    // Opened at the first step, so the connection belongs to the child that uses it.
    std::optional<app_test::XButton> button;
    // What the widgets send, one message a turn: the parts of a batch may arrive in any order.
    std::deque<Message> typed;
    session.first = run_in_child(x.display(), base,
        [&](app::AppState& state, const runtime::Screenshot& shot, std::string& failures,
            std::vector<Task>& sent) {
            SDL_Window* window = SDL_GL_GetCurrentWindow();
            if (!window) {
                failures += "no window to point at\n";
                return true;
            }
            if (!button) {
                button.emplace(x.display());
                if (!button->ready()) {
                    failures += "the X server offers no XTEST to press its pointer's button\n";
                    return true;
                }
            }
            // While messages are queued, each turn sends one and the phase is not looked at. A
            // phase's conditions are therefore checked after all it queued has been sent.
            if (!typed.empty()) {
                sent.push_back(send(std::move(typed.front())));
                typed.pop_front();
                return false;
            }
            // Refreshed on each turn that reaches the phases, so a run that times out reports its
            // last known state.
            waiting_for = "phase " + std::to_string(int(phase)) + ", " + state.lichess_status + ", "
                + state.chesscom_status + ", " + std::to_string(state.library_games.size())
                + " games";
            switch (phase) {
            case Phase::Settling:
                // The turns are counted once the puzzle database is present, because the first
                // condition cuts the second short. The third such turn goes on.
                if (!state.db_present || ++frames < 3)
                    return false;
                // The page picker's choice, the Chess.com card's name box and its Black radio,
                // then its fetch button.
                typed.push_back(Message::PanelTabSelected { views::PanelTab::GameFetchers });
                typed.push_back(Message::ChessComUserChanged { "ann_example" });
                typed.push_back(Message::ChessComColorSelected { 1 });
                typed.push_back(Message::FetchChessComGames {});
                phase = Phase::ChessCom;
                return false;
            case Phase::ChessCom:
                // Asking for one game as well as for the fetch to be over keeps this from passing
                // before the games have been loaded.
                if (state.chesscom_fetching || state.library_games.size() != 1)
                    return false;
                if (state.chesscom_status != "Chess.com games loaded!")
                    failures += "Chess.com status: " + state.chesscom_status + "\n";
                // The finished fetch has moved the program to the library page, so the fetchers'
                // page is chosen again.
                typed.push_back(Message::PanelTabSelected { views::PanelTab::GameFetchers });
                typed.push_back(Message::LichessUserChanged { "ann_example" });
                phase = Phase::Lichess;
                frames = 0;
                return false;
            case Phase::Lichess: {
                if (++frames < 3)
                    return false;
                // The colour is that of the button without the pointer on it, so it has to be
                // found before the pointer is moved there.
                auto found = find_colour(shot, lichess_button, 500);
                if (!found) {
                    failures += "no Lichess fetch button on the screen\n";
                    return true;
                }
                target = *found;
                // The pointer moves in this turn and the button goes down in the next, which gives
                // the program a frame to notice where the pointer is.
                SDL_WarpMouseInWindow(window, target.first, target.second);
                phase = Phase::Pressing;
                sub = 0;
                return false;
            }
            case Phase::Pressing:
                // Press and release fall in separate turns: the first pass presses, the second
                // releases. In a single turn the program might not see the button held.
                if (sub++ == 0)
                    button->press();
                else {
                    button->release();
                    phase = Phase::Fetched;
                }
                return false;
            case Phase::Fetched:
                // The library still holds the one Chess.com game until the Lichess games replace
                // it, so the count of 3 shows that the new ones are in.
                if (state.lichess_fetching || state.library_games.size() != 3)
                    return false;
                if (state.panel_tab != views::PanelTab::GameLibrary)
                    failures += "the library page is not shown after the fetch\n";
                // What the search box sends as the user types.
                typed.push_back(Message::LibrarySearchChanged { "BIRCH" });
                // The search is typed in capitals and must still find "Rowan Birch".
                phase = Phase::Picking;
                frames = 0;
                return false;
            case Phase::Picking: {
                if (++frames < 3)
                    return false;
                // The third turn finds the badge and moves the pointer to it, the fourth presses
                // and the fifth releases.
                if (frames == 3) {
                    auto found = find_colour(shot, loss_badge, 200);
                    if (!found) {
                        failures += "no 0-1 badge of the searched game on the screen\n";
                        return true;
                    }
                    // Fewer pixels are enough here than for the badge searched for above, so a
                    // partly visible 1-0 badge counts as well.
                    if (find_colour(shot, 0xD1F0D1, 50))
                        failures += "a 1-0 badge is shown beside the searched game\n";
                    SDL_WarpMouseInWindow(window, found->first, found->second);
                } else if (frames == 4) {
                    button->press();
                } else if (frames == 5) {
                    button->release();
                    phase = Phase::Loaded;
                    frames = 0;
                }
                return false;
            }
            case Phase::Loaded: {
                if (state.panel_tab != views::PanelTab::Notation) {
                    // The page may take up to 20 turns to change before the click counts as lost.
                    if (++frames > 20) {
                        failures += "the click on the row did not load its game\n";
                        return true;
                    }
                    return false;
                }
                // The counter goes on from the wait above. If the page was there at once, the
                // checks come on the third turn; after two or more turns of waiting, they come at
                // once.
                if (++frames < 3)
                    return false;
                if (state.white_label != "Ann Example" || state.black_label != "Rowan Birch")
                    failures += "labels " + state.white_label + " - " + state.black_label + "\n";
                if (state.mode != board::PlayMode::Classroom)
                    failures += "not in the Classroom mode\n";
                if (chess::to_fen(board::current_position(state.board)) != app::start_fen)
                    failures += "the board is not at the game's start\n";
                std::vector<std::string> listed;
                for (const auto& entry : views::move_entries(state))
                    listed.push_back(entry.san);
                // All six half-moves must be listed although the board stands at the start, so the
                // list cannot stop at the current position.
                if (listed != std::vector<std::string> { "e4", "e5", "Nf3", "Nc6", "Bb5", "a6" })
                    failures += "the Notation page does not list the game's moves\n";
                bool noted = false;
                for (const auto& [move, label] : state.review)
                    noted = noted || label == "A sound start";
                if (!noted)
                    failures += "the game's comment is not beside its move\n";
                // The board shows the start position: pieces on the back ranks, none between.
                app_test::BoardBox board = app_test::find_board(shot);
                if (board.count < 100000)
                    failures += "no board on the screen\n";
                else {
                    // Occupied squares must show at least 50 inked pixels and empty ones none. The
                    // empty squares include e4, where the game's first move would have put a pawn.
                    for (const char* occupied : { "a1", "e1", "e2", "h7", "d8" })
                        if (app_test::ink(shot, board, occupied) < 50)
                            failures += std::string("no piece drawn on ") + occupied + "\n";
                    for (const char* empty : { "e4", "d5", "c3" })
                        if (app_test::ink(shot, board, empty) != 0)
                            failures += std::string("a piece drawn on ") + empty + "\n";
                }
                return true;
            }
            }
            return true;
        });

    // The next start reads the database the last fetch saved.
    frames = 0;
    // No message is sent in this run; it just waits for the library to fill from the saved
    // settings. The time limit ends it if that does not happen.
    session.second = run_in_child(x.display(), base,
        [&](app::AppState& state, const runtime::Screenshot&, std::string& failures,
            std::vector<Task>&) {
            waiting_for = std::to_string(state.library_games.size()) + " games at the restart";
            // Three games are the Lichess file; the Chess.com file fetched before it holds one.
            if (state.library_games.size() != 3)
                return false;
            if (state.settings.pgn_database_path
                != platform::app_data_path("LichessWhite.pgn").string())
                failures += "the database is not the fetched Lichess file\n";
            // Index 1 is the second game of the file, so the order of the games is checked too.
            if (state.library_games[1].black != "Rowan Birch")
                failures += "the reloaded library holds other games\n";
            return true;
        });
    // The working directory lies inside the folder about to be removed, so it is left first.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return session;
}

TEST(LibraryWindow, FetchedGamesAreSearchedLoadedAndReadAgainAtTheNextStart)
{
    Session s = run_sessions();
    EXPECT_EQ(s.first, "");
    EXPECT_EQ(s.second, "");
}

}
