// The masters explorer through the program's loop, with the explorer and the game export on the
// loopback interface: answers kept in megadatabase.json, the crawl that follows them, and the
// top games a click downloads onto the board.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include "app/program_loop.h"
#include "app/temp_home.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "model/message.h"
#include "model/state.h"
#include "net/loopback_server.h"
#include "openings/master_cache.h"
#include "openings/master_crawl.h"
#include "runtime/clock.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::Message;
using app_test::ProgramLoop;

// The server compares this text with the `fen` it is sent, and the cache file uses it as a key, so
// it must match the program's FEN character for character, counters included.
const std::string start_key = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The e3 en passant square is written after the double step although no black pawn can capture
// there. The crawl's second request is compared with this exact text.
const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// The percentages come from each move's own games: e4 has 30, 10 and 10 of 50, hence 60, 20 and
// 20. The nulls cover a missing player, winner and year, and the slash in `abc/1` tests how the id
// is put in a URL.
const char* const start_answer = R"({"white":50,"draws":30,"black":20,"moves":[
    {"uci":"e2e4","san":"e4","white":30,"draws":10,"black":10,"average_rating":2600},
    {"uci":"d2d4","san":"d4","white":20,"draws":20,"black":10}],
  "opening":null,
  "topGames":[
    {"id":"abc/1","white":{"name":"Carlsen","rating":2850},"black":null,"winner":"white","year":2019},
    {"id":"nope","white":{"name":"Ding"},"black":{"name":"Nepo","rating":2790},"winner":null,"year":null}]})";

// The explorer and the game export on one loopback server; each request is written down.
struct Lichess {
    LoopbackServer loopback;
    // The handlers run on the server's threads while the test reads the lists on its own, so both
    // sides take this lock.
    std::mutex mutex;
    std::vector<std::string> explorer_fens;
    std::vector<std::string> game_targets;
    int game_status = 200;
    std::string game_body = "[White \"Carlsen\"]\n[Black \"X\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n";

    Lichess()
    {
        loopback.server().Get(
            "/masters", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                std::string fen = request.get_param_value("fen");
                explorer_fens.push_back(fen);
                // Other positions get an empty move list, so the crawl finds no move to follow
                // from them.
                response.set_content(
                    fen == start_key ? start_answer : R"({"moves":[]})", "application/json");
            });
        loopback.server().Get(R"(/game/export/.*)",
            [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                // `target` is the request as sent, still percent-encoded and with its query, where
                // `path` would already be decoded.
                game_targets.push_back(request.target);
                response.status = game_status;
                response.set_content(game_body, "application/x-chess-pgn");
            });
        loopback.start();
    }
    // Takes the lock itself, so it must not be called while the caller holds `mutex`, which is not
    // recursive.
    std::size_t asked()
    {
        std::lock_guard lock(mutex);
        return explorer_fens.size();
    }
};

// Members are destroyed in reverse order: `loop` is declared last so that it goes first, while the
// clock and the server still exist.
struct Program {
    Lichess lichess;
    runtime::FakeClock clock;
    fs::path file = app_test::fresh_folder("master-explorer") / "megadatabase.json";
    std::unique_ptr<ProgramLoop> loop;

    explicit Program(bool reachable = true)
    {
        openings::ExplorerEndpoints endpoints;
        endpoints.explorer_base = lichess.loopback.url("");
        // Only the game export becomes unreachable. The explorer still answers, so the rows appear
        // and there is something to click before the download fails.
        endpoints.game_base = reachable ? endpoints.explorer_base : "http://127.0.0.1:1";
        endpoints.allow_plain_http_for_loopback = true;
        app::AppState state = app_test::new_state();
        state.master_explorer = std::make_shared<openings::MasterExplorer>(
            file, endpoints, [] { return std::string(); }, clock);
        loop = std::make_unique<ProgramLoop>(std::move(state));
    }
    const app::AppState& state() const { return loop->state(); }

    // Classroom, with the explorer's answer for the start position shown.
    void open_classroom()
    {
        loop->send(Message::ModeSelected { board::PlayMode::Classroom });
        // Two game rows are the sign that the answer has arrived, because `start_answer` holds two
        // top games.
        ASSERT_TRUE(loop->run_until(
            [](const app::AppState& s) { return s.master_game_rows.size() == 2; }, 10s));
    }
};

TEST(MasterExplorer, AnAnswerIsKeptInTheFileAndTheCrawlGoesOnFromIt)
{
    Program program;
    program.open_classroom();
    EXPECT_EQ(program.state().master_move_rows.front().text, "W:60% D:20% L:20%");
    auto& explorer = *program.state().master_explorer;
    // The file is read from disk below, so pending writes must be out first.
    explorer.cache_file().flush();
    auto file = openings::read_master_cache_file(program.file);
    ASSERT_FALSE(file.broken);
    ASSERT_TRUE(file.cache.contains(start_key));
    EXPECT_EQ(file.cache.at(start_key).top_games.size(), 2u);

    // The crawl waits its pause, then asks for the position after the first move.
    ASSERT_TRUE(program.clock.wait_for_sleepers(1));
    EXPECT_EQ(program.lichess.asked(), 1u);
    program.clock.advance(150ms);
    // The deadline uses real time: the request travels over a real socket while the fake clock
    // stands still.
    auto until = std::chrono::steady_clock::now() + 10s;
    while (program.lichess.asked() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    // Locked only after the loop, since `asked` takes the same mutex.
    std::lock_guard lock(program.lichess.mutex);
    ASSERT_EQ(program.lichess.explorer_fens.size(), 2u);
    EXPECT_EQ(program.lichess.explorer_fens[1], after_e4);
}

TEST(MasterExplorer, AnAnswerForAPositionLeftIsNotWritten)
{
    Program program;
    program.open_classroom();
    program.state().master_explorer->cache_file().flush();
    // Counted after a flush, so the answer for the start position is already in the number and a
    // later rise could only come from the new answer.
    std::size_t writes = program.state().master_explorer->cache_file().writes();
    openings::LichessBookResponse answer;
    answer.moves = { { "a2a3", "a3", 1, 0, 0, std::nullopt } };
    program.loop->send(Message::MasterMovesReceived { after_e4, answer });
    program.loop->run_for(50ms);
    program.state().master_explorer->cache_file().flush();
    EXPECT_EQ(program.state().master_explorer->cache_file().writes(), writes);
    // The answer is kept in memory under its own key; only the file goes without it.
    EXPECT_EQ(program.state().master_cache.at(after_e4), answer);
    EXPECT_FALSE(openings::read_master_cache_file(program.file).cache.contains(after_e4));
}

TEST(MasterExplorer, ATopGameIsDownloadedAndLoaded)
{
    Program program;
    program.open_classroom();
    // One message serves library games and master games: indexes from `master_game_offset` up mean
    // the top games, so the offset itself is the first.
    program.loop->send(Message::LibraryGameSelected { openings::master_game_offset });
    // The labels come from the explorer's row at the click, before the PGN arrives. The null black
    // player gives the default label.
    EXPECT_EQ(program.state().white_label, "Carlsen (2850)");
    EXPECT_EQ(program.state().black_label, "Black Player");
    EXPECT_EQ(program.state().status, "Downloading Master Game...");
    // The game's four half-moves, e4 e5 Nf3 Nc6, wait in the redo list, and the board stays at the
    // start position.
    ASSERT_TRUE(program.loop->run_until(
        [](const app::AppState& s) { return s.redo_english_san_moves.size() == 4; }, 10s));
    EXPECT_EQ(board::current_position(program.state().board), chess::start_position());
    EXPECT_EQ(program.state().status, ""); // the download's note does not outlive it
    std::lock_guard lock(program.lichess.mutex);
    // The slash of `abc/1` is sent as %2F, so the id remains one path segment.
    EXPECT_EQ(program.lichess.game_targets,
        std::vector<std::string> { "/game/export/abc%2F1?clocks=false&evals=false" });
}

TEST(MasterExplorer, ARowPastTheTopGamesOrAnUncachedPositionAsksNothing)
{
    Program program;
    program.open_classroom();
    // The two top games have offsets 0 and 1, so 2 is the first index past them.
    program.loop->send(Message::LibraryGameSelected { openings::master_game_offset + 2 });
    program.loop->send(Message::PlayMove { "a3" });
    // This index worked at the start position, but after a3 there is no cached top game for it to
    // name.
    program.loop->send(Message::LibraryGameSelected { openings::master_game_offset });
    // Gives a request sent by mistake time to reach the server before the list is checked.
    program.loop->run_for(100ms);
    EXPECT_EQ(program.state().white_label, "White Player");
    EXPECT_NE(program.state().status, "Downloading Master Game...");
    std::lock_guard lock(program.lichess.mutex);
    EXPECT_TRUE(program.lichess.game_targets.empty());
}

TEST(MasterExplorer, AFailedDownloadSaysSoAndGivesTheLabelsBack)
{
    struct Case {
        const char* name;
        bool reachable;
        int status;
        std::string body;
    } cases[] = {
        { "a 404", true, 404, "[White \"A\"]\n\n1. e4 *\n" },
        { "a page that holds no game", true, 200, "<html>busy</html>" },
        { "no connection", false, 200, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(c.reachable);
        program.lichess.game_status = c.status;
        program.lichess.game_body = c.body;
        program.open_classroom();
        // The second top game: Ding has no rating and shows the bare name, Nepo has one and shows
        // it in brackets.
        program.loop->send(Message::LibraryGameSelected { openings::master_game_offset + 1 });
        EXPECT_EQ(program.state().white_label, "Ding");
        EXPECT_EQ(program.state().black_label, "Nepo (2790)");
        ASSERT_TRUE(program.loop->run_until(
            [](const app::AppState& s) {
                return s.status == "Failed to download master game. Check internet.";
            },
            10s));
        EXPECT_EQ(program.state().white_label, "White Player");
        EXPECT_EQ(program.state().black_label, "Black Player");
        EXPECT_TRUE(program.state().redo_english_san_moves.empty());
    }
}

}
