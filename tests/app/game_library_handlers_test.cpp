// The game library's row choice and the two game fetchers through the program's loop, with a
// loopback server standing in for both online services.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>
#include "app/program_loop.h"
#include "app/settings.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "model/message.h"
#include "model/state.h"
#include "net/loopback_server.h"
#include "openings/scrambled.h"
#include "platform/app_data.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::Message;
using app_test::ProgramLoop;

// Games "W1" - "B1" to "Wn" - "Bn"; game i opens with 1. e4 when i is odd, 1. d4 when even.
std::string numbered_games(int count)
{
    std::string text;
    // Game 1 gets "1. e4 e5 2. Nf3", three half-moves, and game 2 gets "1. d4 d5", two. The count
    // of moves thus also tells odd games from even ones.
    for (int i = 1; i <= count; ++i)
        text += "[White \"W" + std::to_string(i) + "\"]\n[Black \"B" + std::to_string(i)
            + "\"]\n[Result \"1-0\"]\n\n" + (i % 2 ? "1. e4 e5 2. Nf3 1-0" : "1. d4 d5 1-0")
            + "\n\n";
    return text;
}

// Used as a condition to wait for, as the library is filled in later turns of the loop and not by
// the message that asks for it.
bool library_holds(const app::AppState& state, std::size_t games)
{
    return state.library_games.size() == games;
}

TEST(LibraryHandlers, ARowPastTheOldMasterGameLimitLoadsItsOwnGame)
{
    ProgramLoop loop(app_test::new_state());
    loop.send(Message::LibraryPgnTextChanged { numbered_games(1500) });
    loop.send(Message::PasteAndAnalyze {});
    ASSERT_TRUE(loop.run_until([](const auto& s) { return library_holds(s, 1500); }, 20s));

    // The row numbered "1200." sends index 1199.
    loop.send(Message::LibraryGameSelected { 1199 });
    // A reference to the loop's own state, so the checks after the later messages see their
    // effect.
    const app::AppState& state = loop.state();
    EXPECT_EQ(state.white_label, "W1200");
    EXPECT_EQ(state.black_label, "B1200");
    EXPECT_EQ(state.result_label, "1-0");
    EXPECT_EQ(state.mode, board::PlayMode::Classroom);
    EXPECT_EQ(state.panel_tab, views::PanelTab::Notation);
    // At the start, the game's moves ready to replay.
    EXPECT_EQ(chess::to_fen(board::current_position(state.board)), app::start_fen);
    // Game 1200 is even, so it is "1. d4 d5": two half-moves wait to be replayed.
    EXPECT_EQ(state.redo_english_san_moves.size(), 2u);

    // A row past the list changes no label, and the board goes to Classroom all the same.
    loop.send(Message::ModeSelected { board::PlayMode::Puzzle });
    // Indexes run from 0 to 1499, so 1500 is the first one past the end. The mode was set to
    // Puzzle just before, which makes the return to Classroom visible.
    loop.send(Message::LibraryGameSelected { 1500 });
    EXPECT_EQ(state.white_label, "W1200");
    EXPECT_EQ(state.mode, board::PlayMode::Classroom);
}

// The loopback services and a program loop whose fetchers talk to them.
struct Fetchers : testing::Test {
    LoopbackServer loopback;
    std::mutex mutex;
    // The request targets in order of arrival, still percent-encoded and with their query. The
    // server's handlers append to it on the server's side, hence the mutex.
    std::vector<std::string> targets;
    // Empty until start(), because its state needs the loopback address. Declared last, it is
    // destroyed first, while the server it talks to still exists.
    std::optional<ProgramLoop> loop;

    // Registers one canned answer for the paths that match the pattern. The tests do this before
    // start(). The body is kept in the handler and copied into each response, so a path can be
    // asked for repeatedly.
    void serve(const std::string& pattern, int status, std::string body)
    {
        loopback.server().Get(pattern,
            [this, status, body = std::move(body)](
                const httplib::Request& request, httplib::Response& response) {
                {
                    // Held just for the append, not while the response is filled in.
                    std::lock_guard lock(mutex);
                    targets.push_back(request.target);
                }
                response.status = status;
                response.set_content(body, "text/plain");
            });
    }
    void start()
    {
        loopback.start();
        app::AppState state = app_test::new_state(app::load_settings());
        // Both services share one server and are told apart by path alone: /api/games/ for
        // Lichess, /pub/player/ for Chess.com.
        state.game_services.lichess_base = loopback.url("");
        state.game_services.chesscom_base = loopback.url("");
        state.game_services.allow_plain_http_for_loopback = true;
        // Far below the 20 s that finished() waits, so a stalled request can end as a failed fetch
        // before the test gives up.
        state.game_services.stall_timeout = 2s;
        loop.emplace(std::move(state));
    }
    const app::AppState& state() const { return loop->state(); }
    // Waits until neither fetch is running. The fetching flag is already set when send() returns,
    // so a call right after sending a fetch message does not end before the fetch has begun.
    bool finished(std::chrono::milliseconds limit = 20s)
    {
        return loop->run_until(
            [](const app::AppState& s) { return !s.lichess_fetching && !s.chesscom_fetching; },
            limit);
    }
    std::optional<std::string> saved_database() const
    {
        // Reads the settings file from disk again, so it shows what the next start would find and
        // not what the running state holds.
        return app::read_settings_file(app::settings_path()).settings.pgn_database_path;
    }
};

TEST_F(Fetchers, ABlankNameIsRefusedAndANameWithBlanksIsSentAsTyped)
{
    serve(R"(/api/games/user/(.*))", 200, numbered_games(3));
    start();
    // One name is empty and one is just blanks and a tab; both must be refused before any request
    // is made.
    for (const char* blank : { "", "   \t" }) {
        loop->send(Message::LichessUserChanged { blank });
        loop->send(Message::FetchLichessGames {});
        EXPECT_EQ(state().lichess_status, "Please enter a Lichess username.");
        EXPECT_FALSE(state().lichess_fetching);
        loop->send(Message::ChessComUserChanged { blank });
        loop->send(Message::FetchChessComGames {});
        EXPECT_EQ(state().chesscom_status, "Please enter a Chess.com username.");
        EXPECT_FALSE(state().chesscom_fetching);
    }
    // Gives a request that should not exist time to reach the server before the list is checked.
    loop->run_for(100ms);
    EXPECT_TRUE(targets.empty());

    loop->send(Message::LichessUserChanged { " ann " });
    loop->send(Message::FetchLichessGames {});
    EXPECT_TRUE(state().lichess_fetching);
    // Two blanks stand before "ann", one from the sentence and one from the name as typed. In the
    // request below, each blank of the name becomes %20.
    EXPECT_EQ(state().lichess_status, "Fetching last 1000 games for  ann ...");
    ASSERT_TRUE(finished());
    std::lock_guard lock(mutex);
    EXPECT_EQ(
        targets, (std::vector<std::string> { "/api/games/user/%20ann%20?max=1000&color=white" }));
}

TEST_F(Fetchers, FetchedGamesBecomeTheLibraryAndTheSavedDatabase)
{
    serve(R"(/api/games/user/(.*))", 200, numbered_games(4));
    start();
    // Starts from the fetchers' page, so that the move to the library page after the fetch can be
    // seen.
    loop->send(Message::PanelTabSelected { views::PanelTab::GameFetchers });
    loop->send(Message::LichessUserChanged { "ann" });
    loop->send(Message::FetchLichessGames {});
    ASSERT_TRUE(finished());
    // A second wait, because the flag falls when the download ends while the games are still to be
    // read into the library.
    ASSERT_TRUE(loop->run_until([](const auto& s) { return library_holds(s, 4); }, 10s));

    const std::string file = platform::app_data_path("LichessWhite.pgn").string();
    EXPECT_EQ(state().lichess_status, "Games fetched successfully! Loading into PGN...");
    EXPECT_EQ(state().panel_tab, views::PanelTab::GameLibrary);
    EXPECT_EQ(state().library_pgn_text, numbered_games(4));
    EXPECT_EQ(state().settings.pgn_database_path, file);
    EXPECT_EQ(state().settings_tab.pgn_path_text, file);
    EXPECT_EQ(saved_database(), file);
    EXPECT_EQ(app_test::read_file(file), numbered_games(4));

    // The next start reads the database again.
    ProgramLoop restarted(app_test::new_state(app::load_settings()));
    restarted.send(Message::Started {});
    // Nothing was pasted or fetched in this second loop, so the four games can come from the saved
    // database alone.
    ASSERT_TRUE(restarted.run_until([](const auto& s) { return library_holds(s, 4); }, 10s));
    EXPECT_EQ(restarted.state().library_games[3].white, "W4");
}

TEST_F(Fetchers, TheFileTakesTheColourTheFetchStartedWith)
{
    // The archive list names a monthly address that leads back to the loopback server, so the
    // fetch takes two requests: the list, then the games of that month.
    const std::string archives = R"({"archives":[")" + loopback.url("/games/1") + R"("]})";
    serve("/pub/player/ann/games/archives", 200, archives);
    // The player is "Ann" here and "ann" in the request; the game must still be taken as hers,
    // played with Black.
    serve("/games/1", 200,
        R"({"games":[{"white":{"username":"bo"},"black":{"username":"Ann"},)"
        R"("pgn":"[White \"bo\"]\n[Black \"Ann\"]\n\n1. e4 e5 0-1"}]})");
    start();
    loop->send(Message::ChessComUserChanged { "ann" });
    // Index 1 is Black and 0 is White, as the file names checked below show.
    loop->send(Message::ChessComColorSelected { 1 });
    loop->send(Message::FetchChessComGames {});
    EXPECT_TRUE(state().chesscom_fetching);
    loop->send(Message::ChessComColorSelected { 0 }); // changed while the fetch runs
    ASSERT_TRUE(finished());
    ASSERT_TRUE(loop->run_until([](const auto& s) { return library_holds(s, 1); }, 10s));

    const std::string file = platform::app_data_path("ChessComBlack.dat").string();
    EXPECT_EQ(state().chesscom_status, "Chess.com games loaded!");
    EXPECT_EQ(state().settings.pgn_database_path, file);
    EXPECT_EQ(saved_database(), file);
    // No White file may appear, although White was the selected colour by the time the download
    // ended.
    EXPECT_FALSE(fs::exists(platform::app_data_path("ChessComWhite.dat")));
    EXPECT_EQ(state().library_games[0].black, "Ann");

    // The scrambled file reads back at the next start.
    ProgramLoop restarted(app_test::new_state(app::load_settings()));
    restarted.send(Message::Started {});
    ASSERT_TRUE(restarted.run_until([](const auto& s) { return library_holds(s, 1); }, 10s));
}

TEST_F(Fetchers, FailuresShowInTheStatusAndKeepTheDatabase)
{
    serve("/api/games/user/nobody", 404, "Not found");
    serve("/pub/player/nobody/games/archives", 404, R"({"message":"not found"})");
    serve("/api/games/user/ann", 200, numbered_games(2));
    start();
    loop->send(Message::LichessUserChanged { "nobody" });
    loop->send(Message::FetchLichessGames {});
    loop->send(Message::ChessComUserChanged { "nobody" });
    loop->send(Message::FetchChessComGames {});
    ASSERT_TRUE(finished());
    EXPECT_EQ(state().lichess_status, "Failed to fetch. Check username or internet connection.");
    EXPECT_EQ(state().chesscom_status, "Failed to fetch Chess.com games.");
    // Still empty: neither failed fetch may name a file as the database.
    EXPECT_EQ(state().settings.pgn_database_path, std::nullopt);
    EXPECT_EQ(state().panel_tab, views::PanelTab::Search);

    // A good fetch, then one whose file cannot be written: the data folder's place is taken
    // by a plain file.
    loop->send(Message::LichessUserChanged { "ann" });
    loop->send(Message::FetchLichessGames {});
    ASSERT_TRUE(finished());
    const std::string good = platform::app_data_path("LichessWhite.pgn").string();
    // Must hold before going on, since the checks after the failed save compare with this path.
    ASSERT_EQ(saved_database(), good);

    fs::path blocked = app_test::fresh_folder("blocked") / "data";
    app_test::write_file(blocked, "not a folder");
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after the setenv
    // below.
    std::string kept = data_home ? data_home : "";
    ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    // Black goes to another file than the good White fetch, so the path kept in the settings can
    // be told from the one that could not be written.
    loop->send(Message::LichessColorSelected { 1 });
    loop->send(Message::FetchLichessGames {});
    ASSERT_TRUE(finished());
    // Taken while the variable still points at the blocked place; after it is put back, the same
    // call would give a path in the real data folder.
    const std::string unwritten = platform::app_data_path("LichessBlack.pgn").string();
    ::setenv("XDG_DATA_HOME", kept.c_str(), 1);

    EXPECT_EQ(state().lichess_status, "Games fetched, but they could not be saved to " + unwritten);
    EXPECT_EQ(state().settings.pgn_database_path, good);
    EXPECT_EQ(state().settings_tab.pgn_path_text, good);
    EXPECT_EQ(saved_database(), good);
    // The games are still shown.
    EXPECT_EQ(state().panel_tab, views::PanelTab::GameLibrary);
    EXPECT_TRUE(loop->run_until([](const auto& s) { return library_holds(s, 2); }, 10s));
}

}
