// The master moves through update: the explorer's answers and the rows, arrows and Training
// replies made of them, the lookup against a loopback explorer, and the Training arms that
// answer when the reply is due.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include "app/boot.h"
#include "app/master_moves.h"
#include "app/settings.h"
#include "app/task_probe.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "chess/uci.h"
#include "games/pgn_reading.h"
#include "model/state.h"
#include "net/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::SquarePair;
using board::PlayMode;
using openings::LichessBookMove;
using openings::LichessBookResponse;
using views::SideOption;

// The tests count on its contents: sixteen games at the start position must open e4, which makes
// that the first row and the library's reply. Another set of games would change both.
const fs::path twenty_games = fs::path(TNK_TEST_DIR) / "fixtures" / "twenty_games.pgn";

// Starts from the default settings and not from the saved file, so a token or option saved by
// another test has no effect here.
app::AppState fresh_state()
{
    return app::initial_state(app::default_settings(), app::default_settings(), true);
}

// Takes valid square names only, since the optional result is dereferenced unchecked.
std::uint8_t sq(const char* name)
{
    return static_cast<std::uint8_t>(*chess::parse_square(name));
}

// The three counts are White's wins, draws and Black's wins, in that order. The optional last
// field stays empty, as when the explorer leaves it out.
LichessBookMove book_move(
    const char* uci, const char* san, std::uint64_t white, std::uint64_t draws, std::uint64_t black)
{
    return { uci, san, white, draws, black, std::nullopt };
}

// Runs the task's jobs here, as the runtime would, and hands what they deliver to update, again
// and again, until nothing more comes. Kinds in `stop` are kept back and returned instead.
std::vector<Message> settle(
    app::AppState& state, app::Task task, std::vector<std::size_t> stop = {})
{
    std::vector<Message> kept;
    // Used as a stack: the follow-ups of the newest message run before older tasks that still
    // wait.
    std::vector<app::Task> pending;
    pending.push_back(std::move(task));
    // The limit of 100 tasks ends a chain in which each update asks for another. Tasks left at
    // that point are dropped.
    for (int guard = 0; !pending.empty() && guard < 100; ++guard) {
        app::Task next = std::move(pending.back());
        pending.pop_back();
        for (auto& part : std::move(next).take_parts()) {
            // A task may also hold parts that are not jobs; those have nothing to run here and are
            // passed over.
            auto* job = std::get_if<app::Task::Job>(&part);
            if (!job)
                continue;
            // The job runs on the test's own thread, so its result is there when the call returns.
            // An empty one has nothing to deliver.
            auto message = job->run();
            if (!message)
                continue;
            // Kinds are compared by their index in the message variant, so the contents of the
            // message do not matter. A kept message never reaches `update`, and its consequences
            // do not happen.
            if (std::find(stop.begin(), stop.end(), message->kind.index()) != stop.end())
                kept.push_back(std::move(*message));
            else
                pending.push_back(app::update(state, std::move(*message)));
        }
    }
    return kept;
}

// The explorer is not asked in these tests: a request for the master moves is kept back.
std::vector<Message> settle_offline(app::AppState& state, app::Task task)
{
    // Stopping at the request message, before `update` turns it into a lookup, keeps the network
    // out. Callers that ignore the returned list simply drop the request.
    return settle(state, std::move(task), { app::kind_of<Message::FetchMasterMoves>() });
}

void play(app::AppState& state, std::initializer_list<const char*> sans)
{
    // Each move is settled before the next is played, so its follow-ups meet the position they
    // were made for.
    for (const char* san : sans)
        settle_offline(state, app::update(state, Message::PlayMove { san }));
}

// A move by mouse takes two clicks: the first picks the piece, the second its destination.
void click(app::AppState& state, const char* from, const char* to)
{
    settle_offline(state, app::update(state, Message::SquareClicked { sq(from) }));
    settle_offline(state, app::update(state, Message::SquareClicked { sq(to) }));
}

// Addresses the answer to the position now on the board, so it counts as current. The task is
// returned unsettled: tests of rows and arrows may drop it, while those that expect a Training
// reply must settle it.
app::Task receive(app::AppState& state, std::optional<LichessBookResponse> answer)
{
    return app::update(
        state, Message::MasterMovesReceived { app::master_position_key(state), std::move(answer) });
}

void load_library(app::AppState& state)
{
    settle_offline(state,
        app::update(state,
            Message::GamesLoaded { games::parse_pgn_games(games::read_pgn_file(twenty_games)) }));
}

// A puzzle whose position becomes the game when Classroom or Training is chosen.
void start_from(app::AppState& state, const char* fen, const char* moves, PlayMode mode)
{
    puzzles::Puzzle puzzle { "setup", fen, moves, 1500 };
    // The puzzle must be in the state before the mode changes, because the mode takes its position
    // from there. The task of this update is dropped; only the state it leaves is used.
    app::update(state, Message::SearchResultsLoaded { puzzles::PuzzleList { puzzle } });
    settle_offline(state, app::update(state, Message::ModeSelected { mode }));
}

// `act` brings a fresh state to the point of interest and `check` only reads it, so a case can do
// all its work before the first expectation.
struct MasterCase {
    const char* name;
    std::function<void(app::AppState&)> act;
    std::function<void(const app::AppState&)> check;
};

TEST(MasterMovesReceived, ShowsCachesAndAnswersAsTheBoardStands)
{
    const MasterCase cases[] = {
        { "an answer for a position already left is cached and not shown",
            [](app::AppState& state) {
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Classroom }));
                // Taken before e4 is played, so the answer below belongs to a position that is no
                // longer on the board.
                std::string start = app::master_position_key(state);
                play(state, { "e4" });
                LichessBookResponse answer;
                answer.moves = { book_move("e2e4", "e4", 5, 3, 2) };
                app::update(state, Message::MasterMovesReceived { start, answer });
            },
            [](const app::AppState& state) {
                EXPECT_TRUE(state.master_move_rows.empty());
                EXPECT_TRUE(state.master_arrows.empty());
                // The expected key is the FEN with its counters reset, and it must be the same
                // text that `master_position_key` gave above.
                auto start = chess::to_fen(chess::start_position(), chess::Counters::Reset);
                ASSERT_TRUE(state.master_cache.contains(start));
                EXPECT_EQ(state.master_cache.at(start).moves.size(), 1u);
            } },
        { "a move of no games gets an arrow and no row",
            [](app::AppState& state) {
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Classroom }));
                LichessBookResponse answer;
                // Three entries with two purposes: d4 has no games at all, and e4 comes twice,
                // with 100 games and with 1.
                answer.moves = { book_move("e2e4", "e4", 40, 30, 30),
                    book_move("d2d4", "d4", 0, 0, 0), book_move("e2e4", "e4", 1, 0, 0) };
                answer.opening = openings::LichessOpening { "A00", "Start Position" };
                answer.top_games
                    = { { "g1", openings::LichessPlayer { "Carlsen", 2850 },
                            openings::LichessPlayer { "Caruana", 2800 }, "white", 2019 },
                          { "g2", std::nullopt, openings::LichessPlayer { "Ding", std::nullopt },
                              std::nullopt, std::nullopt } };
                receive(state, answer);
            },
            [](const app::AppState& state) {
                using Row = openings::MasterMoveRow;
                // The d4 entry is left out, as it has no games to take percentages of. The
                // repeated e4 keeps a row of its own, since rows are not merged by move.
                EXPECT_EQ(state.master_move_rows,
                    (std::vector<Row> {
                        { "e4", 100, "W:40% D:30% L:30%" }, { "e4", 1, "W:100% D:0% L:0%" } }));
                // Arrows ignore the game counts, so d4 has one, but two entries with the same
                // squares give a single arrow.
                EXPECT_EQ(state.master_arrows,
                    (std::vector<SquarePair> { { sq("e2"), sq("e4") }, { sq("d2"), sq("d4") } }));
                EXPECT_EQ(state.master_top_move, "e4");
                EXPECT_EQ(state.explorer_opening, "Start Position");
                using GameRow = openings::MasterGameRow;
                // A white winner reads 1-0 and no winner a draw. A missing player becomes Unknown
                // and a missing year 0. The number is 100000 plus the game's place in the list,
                // which is what a click on the row sends back.
                EXPECT_EQ(state.master_game_rows,
                    (std::vector<GameRow> { { "🌍 MASTER: Carlsen vs Caruana (1-0) [2019]", 100000 },
                        { "🌍 MASTER: Unknown vs Ding (1/2-1/2) [0]", 100001 } }));
            } },
        { "the king's e1h1 is the arrow e1g1, a rook's e1h1 stays",
            [](app::AppState& state) {
                // White's king castles short; in the second position a rook stands on e1.
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Classroom }));
                play(state, { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5" });
                LichessBookResponse answer;
                // The explorer may write castling as the king moving onto its own rook, e1h1. It
                // is turned into e1g1, which the second entry already spells, so two entries give
                // one arrow but still two rows.
                answer.moves
                    = { book_move("e1h1", "O-O", 10, 10, 10), book_move("e1g1", "O-O", 1, 0, 0) };
                receive(state, answer);
            },
            [](const app::AppState& state) {
                EXPECT_EQ(
                    state.master_arrows, (std::vector<SquarePair> { { sq("e1"), sq("g1") } }));
                EXPECT_EQ(state.master_move_rows.size(), 2u);
            } },
        { "a rook's e1h1 is drawn as it is",
            [](app::AppState& state) {
                start_from(
                    state, "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", "e8d8 g1h2", PlayMode::Classroom);
                LichessBookResponse answer;
                // With a rook on e1 the same text is an ordinary move and must not be rewritten.
                // The other two entries cannot be read as squares: `e1` is too short, and the i
                // file does not exist.
                answer.moves = { book_move("e1h1", "Rh1", 1, 1, 1), book_move("e1", "bad", 1, 0, 0),
                    book_move("e1i1", "bad", 1, 0, 0) };
                receive(state, answer);
            },
            [](const app::AppState& state) {
                EXPECT_EQ(
                    state.master_arrows, (std::vector<SquarePair> { { sq("e1"), sq("h1") } }));
                EXPECT_EQ(state.master_move_rows.size(), 3u); // rows need no arrow
            } },
        { "castling along the explorer's arrow is accepted in Training",
            [](app::AppState& state) {
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Training }));
                play(state, { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5" });
                LichessBookResponse answer;
                // The answer spells castling e1h1 while the user clicks e1 and g1, so the move is
                // accepted only if both are brought to the same squares.
                answer.moves = { book_move("e1h1", "O-O", 10, 10, 10) };
                receive(state, answer);
                click(state, "e1", "g1");
            },
            [](const app::AppState& state) {
                EXPECT_EQ(state.status, "Correct!");
                chess::Position position = board::current_position(state.board);
                EXPECT_EQ(position.piece_at(sq("g1")),
                    (chess::Piece { chess::Color::White, chess::PieceType::King }));
                // The rook on f1 shows that a real castling move was played and not just a king
                // step.
                EXPECT_EQ(position.piece_at(sq("f1")),
                    (chess::Piece { chess::Color::White, chess::PieceType::Rook }));
            } },
        { "Training answers the user's move with the explorer's first move",
            [](app::AppState& state) {
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Training }));
                settle_offline(
                    state, app::update(state, Message::SideSelected { SideOption::White }));
                // This first answer is what the user's e4 is judged against. It has to arrive
                // before the clicks.
                LichessBookResponse first;
                first.moves = { book_move("e2e4", "e4", 10, 10, 10) };
                receive(state, first);
                click(state, "e2", "e4");
                // By now the board stands after e4, so `receive` sends this answer under the new
                // key. c5 has 10 games and e5 has 27, yet c5 is played: the order of the list
                // decides, not the number of games.
                LichessBookResponse reply;
                reply.moves
                    = { book_move("c7c5", "c5", 3, 3, 4), book_move("e7e5", "e5", 9, 9, 9) };
                settle_offline(state, receive(state, reply));
            },
            [](const app::AppState& state) {
                EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4", "c5" }));
                EXPECT_EQ(state.san_moves, (std::vector<std::string> { "e4", "c5" }));
                EXPECT_EQ(board::current_position(state.board).side_to_move(), chess::Color::White);
            } },
        { "an answer while the user is to move in Training plays nothing",
            [](app::AppState& state) {
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Training }));
                settle_offline(
                    state, app::update(state, Message::SideSelected { SideOption::White }));
                LichessBookResponse answer;
                answer.moves = { book_move("e2e4", "e4", 10, 10, 10) };
                // The task is settled here, so a reply played out of turn would show up in the
                // move list.
                settle_offline(state, receive(state, answer));
            },
            [](const app::AppState& state) {
                EXPECT_TRUE(state.english_san_moves.empty());
                // The move is still remembered as the trainer's reply; it is only not played,
                // because White is the user's side.
                EXPECT_EQ(state.trainer_reply, "e4");
            } },
        { "no answer: the rows come from the game library",
            [](app::AppState& state) {
                load_library(state);
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Classroom }));
                // An empty answer stands for a failed lookup. The rows are filled within this
                // update, so the returned task need not be run.
                receive(state, std::nullopt);
            },
            [](const app::AppState& state) {
                ASSERT_FALSE(state.master_move_rows.empty());
                EXPECT_EQ(state.master_move_rows.front().move, "e4");
                EXPECT_EQ(state.master_move_rows.front().games, 16u);
                EXPECT_EQ(state.master_top_move, "e4");
            } },
        { "no answer: the game library's statistics and its reply",
            [](app::AppState& state) {
                load_library(state);
                settle_offline(
                    state, app::update(state, Message::ModeSelected { PlayMode::Training }));
                settle_offline(
                    state, app::update(state, Message::SideSelected { SideOption::Black }));
                // Settled, unlike in the case before, because the reply is played by a later
                // message and not by the update that takes the answer.
                settle_offline(state, receive(state, std::nullopt));
            },
            [](const app::AppState& state) {
                // Sixteen of the twenty games open 1.e4; White's reply is played for the computer.
                EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4" }));
            } },
    };
    for (const MasterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, so answers cached by one cannot show up in the next.
        app::AppState state = fresh_state();
        c.act(state);
        c.check(state);
    }
}

TEST(FetchMasterMoves, AsksOnlyInClassroomAndTrainingAndServesTheCacheFirst)
{
    for (PlayMode mode : { PlayMode::Puzzle, PlayMode::Engine, PlayMode::Course }) {
        app::AppState state = fresh_state();
        settle_offline(state, app::update(state, Message::ModeSelected { mode }));
        // The request itself checks the mode: even when it is sent directly, these modes give an
        // empty task.
        EXPECT_TRUE(app::update(state, Message::FetchMasterMoves {}).is_none()) << int(mode);
    }

    app::AppState state = fresh_state();
    settle_offline(state, app::update(state, Message::ModeSelected { PlayMode::Classroom }));
    // Not cached yet: one lookup on a worker.
    auto lookup = app::update(state, Message::FetchMasterMoves {});
    // The task is only counted and never run, so no request leaves the test.
    EXPECT_EQ(lookup.parts().size(), 1u);
    EXPECT_TRUE(app_test::window_actions(lookup).empty());

    // The answer of a position the user left comes back from the cache on return.
    std::string start = app::master_position_key(state);
    play(state, { "d4" });
    LichessBookResponse answer;
    answer.moves = { book_move("e2e4", "e4", 2, 2, 2) };
    app::update(state, Message::MasterMovesReceived { start, answer });
    EXPECT_TRUE(state.master_move_rows.empty());
    // The fetch message is not in the stop list here, so it goes through `update` and meets the
    // cache. Stopping one step later, at the answer, lets the test look at what was delivered
    // before it is applied.
    auto back = settle(state, app::update(state, Message::TakebackMove {}),
        { app::kind_of<Message::MasterMovesReceived>() });
    ASSERT_EQ(back.size(), 1u); // the refresh asked for the master moves, the cache answered
    // A reference into `back[0]`: it has to be read before that message is moved into `update`
    // below.
    auto& cached = std::get<Message::MasterMovesReceived>(back[0].kind);
    EXPECT_EQ(cached.key, start);
    EXPECT_EQ(cached.answer, answer);
    app::update(state, std::move(back[0]));
    EXPECT_EQ(state.master_move_rows.size(), 1u);
    EXPECT_EQ(state.master_arrows, (std::vector<SquarePair> { { sq("e2"), sq("e4") } }));
}

TEST(ToggleMasterMoves, SwitchingOffLetsTheLineGoOnAndOnAsksAgain)
{
    app::AppState state = fresh_state();
    load_library(state);
    settle_offline(state, app::update(state, Message::ModeSelected { PlayMode::Training }));
    settle_offline(state, app::update(state, Message::SideSelected { SideOption::Black }));
    ASSERT_TRUE(state.master_moves_enabled);
    // The request for master moves was kept back, so the computer, who has White, is still waiting
    // for a reply to play.
    ASSERT_TRUE(state.english_san_moves.empty());

    // Off: the library gives the reply at once, and White's first move is played.
    auto off = settle(state, app::update(state, Message::ToggleMasterMoves {}),
        { app::kind_of<Message::FetchMasterMoves>(), app::kind_of<Message::OpponentReplyDue>() });
    EXPECT_FALSE(state.master_moves_enabled);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::OpponentReplyDue>(off[0].kind));
    // The stopped message is now delivered by hand, and only this plays the move.
    settle_offline(state, app::update(state, std::move(off[0])));
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4" }));

    // Switching on leads to one new request. It stops there, so the explorer is not contacted.
    auto on = settle(state, app::update(state, Message::ToggleMasterMoves {}),
        { app::kind_of<Message::FetchMasterMoves>() });
    EXPECT_TRUE(state.master_moves_enabled);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::FetchMasterMoves>(on[0].kind));
}

// A masters explorer on the loopback interface that answers every request with `body` and
// remembers the requests.
struct Explorer {
    LoopbackServer loopback;
    std::mutex mutex;
    std::vector<httplib::Request> requests;
    // `status` and `body` are written by the tests without the lock, so they may change only
    // between requests.
    int status = 200;
    std::string body;

    Explorer()
    {
        loopback.server().Get(
            "/masters", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                requests.push_back(request);
                response.status = status;
                response.set_content(body, "application/json");
            });
        loopback.start();
    }
    // The token set here is a decoy: the lookup must send the one from the settings file instead,
    // and the header check in the test would show this text if it did not.
    openings::ExplorerRequest request()
    {
        openings::ExplorerRequest request;
        request.base = loopback.url("");
        request.allow_plain_http_for_loopback = true;
        request.token = "not this one";
        return request;
    }
};

// Loads before it saves, so the other settings in the file keep their values.
void save_token(const std::string& token)
{
    app::PellmoraConfig settings = app::load_settings();
    settings.lichess_api_token = token;
    app::save_settings(settings);
}

TEST(ExplorerLookup, AsksWithTheSavedTokenAndDeliversTheAnswerForItsKey)
{
    Explorer explorer;
    // The move has 6, 2 and 2 games, which makes the row of 10 games with 60, 20 and 20 percent.
    // The totals at the top differ from these on purpose of the check: the row must use the move's
    // own counts.
    explorer.body = R"({"white":1,"draws":2,"black":3,"moves":[
        {"uci":"e2e4","san":"e4","white":6,"draws":2,"black":2,"averageRating":2500}],
        "topGames":[],"opening":null})";
    app::AppState state = fresh_state();
    settle_offline(state, app::update(state, Message::ModeSelected { PlayMode::Classroom }));
    std::string key = app::master_position_key(state);

    // The spaces must be gone from the header that is sent.
    save_token("  lip_secret  ");
    // Calls the lookup directly, past the handler that would look in the cache first, so a request
    // goes out each time.
    auto delivered = app_test::run_single(app::fetch_explorer_moves(key, explorer.request()));
    ASSERT_TRUE(delivered);
    auto* received = std::get_if<Message::MasterMovesReceived>(&delivered->kind);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->key, key);
    ASSERT_TRUE(received->answer);
    {
        // The lock ends with this block. Held any longer, it would block the server's handler when
        // the second request comes, and that request could not be answered.
        std::lock_guard lock(explorer.mutex);
        ASSERT_EQ(explorer.requests.size(), 1u);
        EXPECT_EQ(explorer.requests[0].get_param_value("fen"), key);
        EXPECT_EQ(explorer.requests[0].get_header_value("Authorization"), "Bearer lip_secret");
    }
    // The message is moved from here on, so `received`, which points into it, is not used again.
    app::update(state, std::move(*delivered));
    EXPECT_EQ(state.master_move_rows,
        (std::vector<openings::MasterMoveRow> { { "e4", 10, "W:60% D:20% L:20%" } }));

    // The file is read again at each request: a token saved since is sent, none when blank.
    save_token("   ");
    app_test::run_single(app::fetch_explorer_moves(key, explorer.request()));
    // Taken after the second request has returned, for the same reason.
    std::lock_guard lock(explorer.mutex);
    ASSERT_EQ(explorer.requests.size(), 2u);
    EXPECT_FALSE(explorer.requests[1].has_header("Authorization"));
}

TEST(ExplorerLookup, AFailedRequestDeliversNoAnswerForTheKeyAsked)
{
    Explorer explorer;
    // Each entry fails at a different step: the status alone for 500 and 401, whose bodies are
    // valid JSON, then the JSON text, then a field that a move must have.
    const std::pair<int, std::string> failures[] = {
        { 500, "{}" }, { 401, R"({"moves":[]})" }, { 200, "not json" },
        { 200, R"({"moves":[{"uci":"e2e4"}]})" }, // a move without its SAN
    };
    for (const auto& [status, body] : failures) {
        SCOPED_TRACE(body);
        explorer.status = status;
        explorer.body = body;
        // The key need not be a FEN for the lookup: it is handed back as it came, which lets the
        // receiver tell which position the answer is for.
        auto delivered
            = app_test::run_single(app::fetch_explorer_moves("some key", explorer.request()));
        ASSERT_TRUE(delivered);
        auto& received = std::get<Message::MasterMovesReceived>(delivered->kind);
        EXPECT_EQ(received.key, "some key");
        // The message arrives even after a failure, only without an answer, and that is what lets
        // the rows fall back on the game library.
        EXPECT_FALSE(received.answer);
    }
}

TEST(OpponentReplyDue, PlaysTheLibraryReplyOnlyWhenItIsTheComputersTurnInTraining)
{
    struct Case {
        const char* name;
        PlayMode mode;
        SideOption side;
        bool played;
    };
    // White is to move at the start, so the computer has a move only when the user has Black. With
    // both sides the user plays everything, and Classroom has no opponent at all.
    const Case cases[] = {
        { "Training, the user plays Black", PlayMode::Training, SideOption::Black, true },
        { "Training, the user plays White and is to move", PlayMode::Training, SideOption::White,
            false },
        { "Training with both sides", PlayMode::Training, SideOption::BothSides, false },
        { "Classroom", PlayMode::Classroom, SideOption::Black, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AppState state = fresh_state();
        load_library(state);
        // Master moves are on by default, so this switches them off, and the library gives the
        // reply without waiting for the explorer.
        settle_offline(state, app::update(state, Message::ToggleMasterMoves {}));
        settle_offline(state, app::update(state, Message::ModeSelected { c.mode }));
        // The side choice leads to the reply in Training; it must not come before.
        app::update(state, Message::SideSelected { c.side });
        EXPECT_TRUE(state.english_san_moves.empty());
        settle_offline(state, app::update(state, Message::OpponentReplyDue {}));
        EXPECT_EQ(state.english_san_moves.size(), c.played ? 1u : 0u);
    }
}

TEST(SideSelected, GivesTheComputerItsMoveInEachMode)
{
    // Training: the refresh leads to the reply of the library.
    {
        app::AppState state = fresh_state();
        load_library(state);
        settle_offline(state, app::update(state, Message::ToggleMasterMoves {}));
        settle_offline(state, app::update(state, Message::ModeSelected { PlayMode::Training }));
        // Here the task of the side choice is settled, so the whole chain from the choice to the
        // played reply runs without a message sent by hand.
        settle_offline(state, app::update(state, Message::SideSelected { SideOption::Black }));
        EXPECT_EQ(state.human_side, 1);
        EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4" }));
    }
    // Course: the trainer plays a book move for White at once.
    {
        app::AppState state = fresh_state();
        settle_offline(state, app::update(state, Message::ModeSelected { PlayMode::Course }));
        ASSERT_FALSE(state.trainer_book_moves.empty());
        // Not settled: in Course the move is made inside the update itself.
        app::update(state, Message::SideSelected { SideOption::Black });
        // The history also holds the position before the move, so one move makes two entries.
        EXPECT_EQ(state.history.size(), 2u);
        EXPECT_EQ(board::current_position(state.board).side_to_move(), chess::Color::Black);
        // Both sides: the trainer plays for nobody.
        app::update(state, Message::SideSelected { SideOption::BothSides });
        EXPECT_EQ(state.history.size(), 2u);
        // Choosing both sides leaves the earlier side in place, here 1 for Black.
        EXPECT_EQ(state.human_side, 1);
    }
}

TEST(SideSelected, TellsTheRunningEngineThePositionInEngineMode)
{
    const char* stockfish = "/usr/games/stockfish";
    if (!fs::exists(stockfish))
        GTEST_SKIP() << "no stockfish";
    app::PellmoraConfig settings = app::default_settings();
    settings.engine_path = stockfish;
    app::AppState state = app::initial_state(settings, settings, true);
    settle_offline(state, app::update(state, Message::ModeSelected { PlayMode::Engine }));
    ASSERT_FALSE(state.engine_off);
    // The test keeps the receiving end, so it can read what the program would tell the engine.
    auto [sender, receiver] = runtime::channel<std::string>(100);
    app::update(state, Message::EngineReady { sender });
    play(state, { "e4" });
    // Emptied first, otherwise the position sent after e4 would be taken for the one the side
    // choice sends.
    while (receiver.try_receive()) { } // the move's own refresh
    app::update(state, Message::SideSelected { SideOption::White });
    // Does not wait: the position must already be in the channel when the update returns.
    auto sent = receiver.try_receive();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

}
