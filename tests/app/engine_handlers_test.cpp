/*
 * Drives app::update with engine-review, restore and version messages and checks the state each
 * one leaves. The game tests build a position through the play helper or PlayMove messages, feed
 * in a ReviewFinished, real or made by hand, and then look at the backup that a later
 * RestoreMainGame uses up. Where an update returns a task, app_test::run_single runs it and hands
 * back its message, which the test passes to update itself or inspects. The version tests cover
 * the comparison first, then the request against an HTTP server running on a thread of the test.
 */
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include "app/board_moves.h"
#include "app/update.h"
#include "app/version_check.h"
#include "board/game_record.h"
#include "board/vs_engine_controller.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "model/state.h"
#include "task_probe.h"

namespace {
// The parsed square is dereferenced unchecked, so the name must be a valid one such as "g1".
std::uint8_t sq(const char* name)
{
    return static_cast<std::uint8_t>(*chess::parse_square(name));
}

// Plays SAN moves on the state's game through the game record, as the move handlers do.
void play(app::AppState& state, std::initializer_list<const char*> moves)
{
    // The position is read afresh for each move, because SAN means something only in the position
    // where it is played. A failed ASSERT leaves this helper but not the test that called it.
    for (const char* san : moves) {
        chess::Position position = board::current_position(state.board);
        auto move = chess::parse_san(position, san);
        ASSERT_TRUE(move) << san;
        // Every ply gets its own evaluation, so a lost or reordered entry shows when histories are
        // compared. History already holds the start position, so the first move gets 0.2 and the
        // second 0.3.
        const float eval = 0.1f * static_cast<float>(state.history.size() + 1);
        ASSERT_TRUE(board::play_move(state, { *move, san, san, eval }));
    }
}

board::ReviewSummary summary_of(std::size_t moves)
{
    board::ReviewSummary summary;
    for (std::size_t i = 0; i < moves; ++i)
        summary.move_labels[i] = std::string(board::move_class::good);
    summary.white.accuracy = 87.26f;
    summary.black.accuracy = 64.04f;
    return summary;
}
}

TEST(GameReview, NeedsTwoPositionsAndCoversTheTakenBackMoves)
{
    app::AppState state;
    // A fresh state holds one position and no move, so the request is refused with a status text
    // and a task without parts. This half needs no engine and therefore runs before the skip
    // below.
    auto task = app::update(state, app::Message::ReviewGame {});
    EXPECT_EQ(state.status, "Not enough moves to review!");
    EXPECT_TRUE(task.parts().empty());
    EXPECT_FALSE(state.reviewing);

    const char* stockfish = "/usr/games/stockfish";
    if (!std::filesystem::exists(stockfish))
        GTEST_SKIP() << "no stockfish";
    state.settings_tab.engine_path_text = stockfish;
    play(state, { "e4", "e5" });
    app::takeback_move(state); // the review still covers e5
    task = app::update(state, app::Message::ReviewGame {});
    EXPECT_TRUE(state.reviewing);
    EXPECT_EQ(state.status, "Analyzing full game... Please wait.");
    auto finished = app_test::run_single(std::move(task));
    ASSERT_TRUE(finished);
    auto* review = std::get_if<app::Message::ReviewFinished>(&finished->kind);
    ASSERT_TRUE(review && review->summary);
    // Two labels, although one move is on the board: e5 waits among the moves to redo and is
    // reviewed too.
    EXPECT_EQ(review->summary->move_labels.size(), 2u);

    app::update(state, std::move(*finished));
    EXPECT_FALSE(state.reviewing);
    EXPECT_EQ(state.review.size(), 2u);
    ASSERT_TRUE(state.main_game_backup);
    // Three positions are the start plus both plies, so the backup holds the whole game and not
    // just the part up to the takeback.
    EXPECT_EQ(state.main_game_backup->history.size(), 3u);
    EXPECT_EQ(state.main_game_backup->english_san_moves, (std::vector<std::string> { "e4", "e5" }));
    EXPECT_EQ(state.main_game_backup->board.moves.size(), 2u);
    // rfind with position 0 tests for a prefix; the accuracies that follow depend on the engine's
    // search.
    EXPECT_EQ(state.status.rfind("Review Complete! White: ", 0), 0u) << state.status;
}

TEST(GameReview, AnEngineThatDoesNotStartFailsTheReview)
{
    app::AppState state;
    state.settings_tab.engine_path_text = "/nonexistent/engine";
    play(state, { "d4" });
    // Capturing stderr keeps the failed start out of the test log; the text itself is not checked.
    testing::internal::CaptureStderr();
    auto finished = app_test::run_single(app::update(state, app::Message::ReviewGame {}));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished);
    app::update(state, std::move(*finished));
    EXPECT_FALSE(state.reviewing);
    EXPECT_EQ(state.status, "Game review failed to start engine.");
    EXPECT_FALSE(state.main_game_backup);
}

TEST(GameReview, FinishedReviewShowsAccuraciesAndMarksTheCastlingKing)
{
    app::AppState state;
    play(state, { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O" });
    state.main_game_backup = app::GameBackup {}; // an older backup is replaced
    app::update(state, app::Message::ReviewFinished { summary_of(7) });
    EXPECT_EQ(state.status, "Review Complete! White: 87.3% | Black: 64.0%");
    // Castling moves two pieces, and the highlighted squares must be the king's, e1 to g1.
    EXPECT_EQ(state.last_move.second, sq("g1"));
    EXPECT_EQ(state.last_move.first, sq("e1"));
    ASSERT_TRUE(state.main_game_backup);
    // The older backup was empty, so eight positions and seven labels can come only from this
    // game.
    EXPECT_EQ(state.main_game_backup->history.size(), 8u);
    EXPECT_EQ(state.main_game_backup->review.size(), 7u);
}

TEST(RestoreMainGame, BringsBackTheBackupAndTrimsTheSideLines)
{
    app::AppState state;
    state.status = "unchanged";
    // Without a backup the message must leave the status alone.
    app::update(state, app::Message::RestoreMainGame {});
    EXPECT_EQ(state.status, "unchanged");

    play(state, { "e4", "e5", "Nf3" });
    app::takeback_move(state);
    app::update(state, app::Message::ReviewFinished { summary_of(3) });
    // A copy, because restoring clears the state's own backup before the comparisons are made.
    const app::GameBackup backup = *state.main_game_backup;

    // A side line is played from move 1 on.
    app::takeback_move(state);
    play(state, { "c5" });
    // The restored game has three moves, with indices 0 to 2. The entry at 1 lies inside it and
    // stays, while those at 3 and 5 lie past its end and are dropped.
    state.variation_map = { { 1, "1... e5" }, { 3, "2... Nc6" }, { 5, "later" } };
    // Emptied so that the three labels found after the restore must come from the backup.
    state.review.clear();

    app::update(state, app::Message::RestoreMainGame {});
    EXPECT_EQ(state.status, "Main Game Restored!");
    EXPECT_FALSE(state.main_game_backup);
    EXPECT_EQ(state.history, backup.history);
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4", "e5", "Nf3" }));
    EXPECT_EQ(state.eval_history, backup.eval_history);
    EXPECT_EQ(state.review.size(), 3u);
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_TRUE(state.redo_san_moves.empty());
    EXPECT_TRUE(state.redo_eval_history.empty());
    EXPECT_EQ(state.variation_map, (std::map<std::size_t, std::string> { { 1, "1... e5" } }));
    EXPECT_EQ(state.board.moves.size(), 3u);
    // The board's record and the position history are kept side by side, so both must end on the
    // same position.
    EXPECT_EQ(board::current_position(state.board), state.history.back());
}

TEST(RestoreMainGame, TheBoardGetsTheMovesThemselvesNotTheirTexts)
{
    app::AppState state;
    play(state, { "e4", "e5", "Nf3" });
    app::update(state, app::Message::ReviewFinished { summary_of(3) });
    // This text cannot be parsed as a move, so a restore that replayed the texts would stop short
    // of three moves.
    state.main_game_backup->english_san_moves[1] = "...";
    app::update(state, app::Message::RestoreMainGame {});
    EXPECT_EQ(state.board.moves.size(), 3u);
    EXPECT_EQ(board::current_position(state.board), state.history.back());
}

TEST(RestoreMainGame, ASideLinePlayedFromTheMoveListComesBackToTheMainLine)
{
    app::AppState state;
    // Checks after every message that the game record has no fault, so a break is reported at the
    // step that caused it rather than at the end.
    auto send = [&](app::Message message) {
        app::update(state, std::move(message));
        ASSERT_EQ(board::record_fault(state), std::nullopt);
    };
    send(app::Message::ModeSelected { board::PlayMode::Classroom });
    for (const char* san : { "e4", "e5", "Nf3", "Nc6" })
        send(app::Message::PlayMove { san });
    send(app::Message::TakebackMove {});
    send(app::Message::TakebackMove {});
    send(app::Message::TakebackMove {});
    send(app::Message::PlayMove { "e5" }); // the game's next move: a redo, no backup
    EXPECT_FALSE(state.main_game_backup);
    send(app::Message::RedoMove {});
    send(app::Message::PlayMove { "d4" }); // leaves the game at move 2
    ASSERT_TRUE(state.main_game_backup);
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4", "e5", "d4" }));
    // The side line is filed under 2, the zero-based index of d4 in the move list.
    EXPECT_EQ(state.variation_map.count(2), 1u);

    send(app::Message::RestoreMainGame {});
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4", "e5", "Nf3", "Nc6" }));
    EXPECT_EQ(state.board.start, chess::start_position());
    EXPECT_EQ(state.board.moves.size(), 4u);
    // The restored game stands at its last move, so one takeback puts Nc6, and nothing else, on
    // the redo list.
    send(app::Message::TakebackMove {});
    EXPECT_EQ(state.redo_english_san_moves, std::vector<std::string> { "Nc6" });
}

TEST(VersionCheck, AnUpdatePageOnlyForANewerVersion)
{
    struct Case {
        const char* latest;
        bool newer;
    };
    for (auto [latest, newer] : { Case { "3.1.0", false }, Case { "3.0.9", false },
             Case { "3.1", false }, Case { "2.99.99", false }, Case { "3.1.1", true },
             Case { "3.1.0.1", true }, Case { "4", true }, Case { "3.10.0", true },
             Case { "10.0.0", true }, Case { "", false } }) {
        app::AppState state;
        // An older offer is in place beforehand, so the cases that are not newer also prove that
        // it is cleared.
        state.update_info = app::VersionInfo { "9.9.9", false, "https://old" };
        testing::internal::CaptureStdout();
        app::update(state,
            app::Message::VersionChecked { app::VersionInfo { latest, false, "https://get" } });
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("Checking update: Current=3.1.0, Remote=") + latest + "\n");
        EXPECT_EQ(state.update_info.has_value(), newer) << latest;
        if (newer)
            EXPECT_EQ(state.update_info->download_url, "https://get");
    }
    app::AppState state;
    state.update_info = app::VersionInfo { "9.9.9", true, "https://old" };
    app::update(state, app::Message::VersionChecked { std::nullopt });
    EXPECT_TRUE(state.update_info); // a failed check changes nothing
}

TEST(VersionCheck, AsksTheServerAndReadsItsAnswer)
{
    httplib::Server server;
    std::string answer;
    int status = 200;
    std::string query;
    // Starts as true, so that the false expected below must have been set by the handler.
    bool had_user_agent = true;
    // The handler captures by reference: the test changes answer and status between requests and
    // reads back what the handler saw.
    server.Get("/version.json", [&](const httplib::Request& request, httplib::Response& response) {
        query = request.get_param_value("t");
        had_user_agent = request.has_header("User-Agent");
        response.status = status;
        response.set_content(answer, status == 200 ? "application/json" : "text/html");
    });
    // Binding comes before the thread starts, since the port the system picks is needed for the
    // base address.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    net::RequestOptions loopback;
    loopback.allow_plain_http_for_loopback = true;

    // The extra field "x" must be ignored.
    answer = R"({"latest_version":"3.2.0","force_update":false,"download_url":"https://d","x":1})";
    auto info = app::fetch_version(base, 1700000123, loopback);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (app::VersionInfo { "3.2.0", false, "https://d" }));
    // The number passed to fetch_version travels as the query parameter "t".
    EXPECT_EQ(query, "1700000123");
    EXPECT_FALSE(had_user_agent);

    struct Case {
        int status;
        const char* body;
    };
    // In turn: force_update is missing, latest_version is a number, the body is HTML with status
    // 404, and the JSON is an array instead of an object. Each gives no value and a parsing error,
    // so even the 404 is reported by way of its body.
    for (auto [code, body] : { Case { 200, R"({"latest_version":"3.2.0","download_url":"u"})" },
             Case { 200, R"({"latest_version":3,"force_update":false,"download_url":"u"})" },
             Case { 404, "<html><body>Not Found</body></html>" }, Case { 200, "[]" } }) {
        status = code;
        answer = body;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(app::fetch_version(base, 1, loopback)) << body;
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("JSON Parsing Error: ", 0), 0u)
            << body;
    }

    // The task asks with the current second.
    status = 200;
    answer = R"({"latest_version":"3.1.0","force_update":true,"download_url":"u"})";
    // Taken before the request, so the time sent cannot be smaller; the upper bound leaves five
    // seconds for a slow run.
    auto before = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                      .count();
    auto message = app_test::run_single(app::check_version(base, loopback));
    ASSERT_TRUE(message);
    auto* checked = std::get_if<app::Message::VersionChecked>(&message->kind);
    ASSERT_TRUE(checked && checked->info);
    EXPECT_TRUE(checked->info->force_update);
    EXPECT_GE(std::stoll(query), before);
    EXPECT_LE(std::stoll(query), before + 5);

    // The serving thread stays in listen_after_bind until the server is stopped, so joining first
    // would wait forever.
    server.stop();
    serving.join();

    // Nobody listens any more; plain http to an outside host is refused by the client.
    for (const std::string& address : { base, std::string("http://example.com") }) {
        // These failures happen before there is a body to parse, hence the other prefix in the
        // output.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(app::fetch_version(address, 1, loopback)) << address;
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Request Error: ", 0), 0u)
            << address;
    }
}
