// The Notation page in a real window (an X server of the test's own) driven by the pointer, as a
// new user with stockfish as the engine would use it: moves played on the board are listed, a
// click on one shows its position, two pasted games are analysed, a game is reviewed, saved and
// appended to, and the board's picture is saved from the puzzle page. The file dialogs are the
// recording test double; where the list, the buttons and the page's box lie is asked of the
// window itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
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
#include "chess/fen.h"
#include "model/message.h"
#include "model/state.h"
#include "platform/recording_dialogs.h"
#include "runtime/window.h"
#include "toolkit/images.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;
using app_test::BoardBox;

constexpr int width = 1010, height = 680;

fs::path new_user()
{
    fs::path root = fs::temp_directory_path() / ("tnk_notationwin_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::create_directories(root / "files");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    app::PellmoraConfig settings = app::default_settings();
    settings.engine_path = "/usr/games/stockfish";
    settings.play_sound = false;
    app::save_settings(root / "home" / "data" / "Tarnwick" / "settings.json", settings);
    // One puzzle, for the puzzle page's picture of the board.
    std::ofstream(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv")
        << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n"
        << "00008,r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24,f2g3 e6e7 b2b1 b3c1 "
           "b1c1 h6c1,1913,75,94,6230,crushing hangingPiece long middlegame,"
           "https://lichess.org/787zsVup/black#48,\n";
    return root;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string two_games = "[Event \"One\"]\n[White \"Carlsen\"]\n[Black \"Nepo\"]\n"
                              "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
                              "[Event \"Two\"]\n[White \"Ding\"]\n[Black \"Gukesh\"]\n"
                              "[Result \"0-1\"]\n\n1. d4 d5 0-1\n";

// The first game as Save writes it and as Update appends it after it.
const std::string saved_then_appended
    = "[Event \"Vs Engine\"]\n[Site \"Tarnwick\"]\n[White \"Human\"]\n[Black \"Engine\"]\n"
      "[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n"
      "\n[Event \"Vs Engine\"]\n[Site \"Pellmora\"]\n[White \"Human\"]\n[Black \"Engine\"]\n"
      "[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n";

// A key pressed or let go with the Control key held, through SDL's queue.
void push_key(SDL_Window* window, Uint32 type, SDL_Keycode key, SDL_Scancode code)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.windowID = SDL_GetWindowID(window);
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = code;
    event.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&event);
}

struct Session {
    std::string failure;
    int code = -1;
    BoardBox board;
    // The three moves played and listed.
    std::vector<std::string> listed;
    int list_zones = 0;
    bool first_two_in_a_row = false;
    // After the click on the first move.
    std::size_t played_after_jump = 0, entries_after_jump = 0;
    std::optional<runtime::Screenshot> after_jump;
    // After the paste and Analyze.
    std::string pasted;
    std::vector<std::string> out_of_window;
    std::size_t library = 0, played_after_paste = 0, entries_after_paste = 0;
    board::PlayMode mode_after_paste {};
    std::string white_label, black_label;
    // After the review.
    std::size_t labels = 0;
    std::vector<float> heights_before, heights_after;
    bool card = false;
    std::string status_after_review;
    // The files.
    std::string saved;
    std::vector<std::string> dialog_titles;
};

Session run_session(
    app_test::XButton& button, platform::RecordingDialogs& dialogs, const fs::path& files)
{
    Session session;
    enum class Phase {
        WaitDatabase,
        Play,
        FindList,
        Jump,
        FindBox,
        Analyze,
        Paste0,
        Paste,
        Pasted,
        ScanLabelsBefore,
        Review,
        Reviewing,
        ScanLabelsAfter,
        SaveAndAppend,
        Appending,
        Saved,
        Searching,
        PuzzlePage,
        Picture,
        Done
    };
    Phase phase = Phase::WaitDatabase;
    auto zones = std::make_shared<app_test::WindowZones>();
    auto shot = std::make_shared<runtime::Screenshot>();
    app_test::Gestures gestures(button);
    int turns = 0;

    // The test's own pictures come as ScreenshotTaken without pixels, the pixels kept aside, so
    // that the picture the program takes for itself reaches update as it would.
    auto take_screenshot = [shot] {
        return Task::window(runtime::window_action::TakeScreenshot {},
            [shot](const runtime::WindowReply& reply) -> std::optional<Message> {
                if (auto* picture = std::get_if<runtime::Screenshot>(&reply))
                    *shot = *picture;
                return Message { Message::ScreenshotTaken {} };
            });
    };
    auto fail = [&](std::string why) {
        session.failure = std::move(why);
        phase = Phase::Done;
        return Task::window(runtime::window_action::Close {});
    };
    auto scan = [&] {
        return Task::batch({ app_test::scan_zones(zones, width, height), take_screenshot() });
    };
    auto click_square
        = [&](const std::string& name) { gestures.click(session.board.centre(name)); };
    auto move_heights = [&](std::size_t count) {
        std::vector<float> heights;
        for (std::size_t j = 0; j < count; ++j)
            if (zones->has("move-" + std::to_string(j)))
                heights.push_back(zones->at("move-" + std::to_string(j)).height);
        return heights;
    };

    session.code = app::run_program([&](app::AppState& state, Message message) -> Task {
        if (std::holds_alternative<Message::Started>(message.kind)) {
            Task started = app::update(state, std::move(message));
            // The user has pushed the control centre over the board's two left files.
            state.control_center.position = { -150, 40 };
            return Task::batch({ std::move(started), take_screenshot() });
        }
        if (std::holds_alternative<Message::ScreenshotFileChosen>(message.kind)) {
            Task task = app::update(state, std::move(message));
            phase = Phase::Done;
            return Task::batch({ std::move(task), Task::window(runtime::window_action::Close {}) });
        }
        auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
        if (!taken)
            return app::update(state, std::move(message));
        if (taken->screenshot.width != 0) // the picture the puzzle page's button asked for
            return app::update(state, std::move(message));
        if (++turns > 4000)
            return fail("stopped waiting in phase " + std::to_string(int(phase)));
        if (gestures.step())
            return take_screenshot();

        switch (phase) {
        case Phase::WaitDatabase:
            if (!state.db_present || turns < 3)
                return take_screenshot();
            session.board = app_test::find_board(*shot);
            if (session.board.count < 100000)
                return fail("no board on the screen");
            phase = Phase::Play;
            // What the mode radio sends; the right column then shows the Notation page.
            app::update(state, Message { Message::ModeSelected { board::PlayMode::Classroom } });
            app::update(state, Message { Message::PanelTabSelected { views::PanelTab::Notation } });
            for (const char* square : { "e2", "e4", "e7", "e5", "g1", "f3", "g8", "f6" })
                click_square(square);
            return take_screenshot();
        case Phase::Play:
            session.listed = state.english_san_moves;
            phase = Phase::FindList;
            return scan();
        case Phase::FindList:
            for (int j = 0; j < 4; ++j)
                session.list_zones += zones->has("move-" + std::to_string(j));
            if (!zones->has("move-0") || !zones->has("move-1"))
                return fail("the moves are not listed in the window");
            session.first_two_in_a_row = zones->at("move-0").y == zones->at("move-1").y
                && zones->at("move-0").x < zones->at("move-1").x;
            gestures.click(zones->centre("move-0"));
            gestures.wait(2);
            phase = Phase::Jump;
            return take_screenshot();
        case Phase::Jump:
            session.played_after_jump = state.san_moves.size();
            session.entries_after_jump = state.san_moves.size() + state.redo_san_moves.size();
            session.after_jump = *shot;
            phase = Phase::FindBox;
            return scan();
        case Phase::FindBox:
            if (!zones->has("pgn_input") || !zones->has("pgn-analyze"))
                return fail("no PGN box or Analyze button in the window");
            // Pasted from the clipboard into the box, then analysed.
            gestures.click(zones->centre("pgn_input"));
            gestures.then([] { SDL_SetClipboardText(two_games.c_str()); });
            // The input backend reads Control from SDL's own key state, which pushed events
            // leave alone.
            gestures.then([] { SDL_SetModState(KMOD_LCTRL); });
            gestures.then(
                [] { push_key(SDL_GL_GetCurrentWindow(), SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V); });
            gestures.then(
                [] { push_key(SDL_GL_GetCurrentWindow(), SDL_KEYUP, SDLK_v, SDL_SCANCODE_V); });
            gestures.then([] { SDL_SetModState(KMOD_NONE); });
            gestures.wait(2);
            gestures.then([&] { session.pasted = state.pgn_input; });
            phase = Phase::Analyze;
            return take_screenshot();
        case Phase::Analyze:
            phase = Phase::Paste0;
            return scan();
        case Phase::Paste0:
            // Still in the window with the pasted text in the box.
            for (const char* id : { "pgn-analyze", "pgn-save", "pgn-append" }) {
                if (!zones->has(id))
                    return fail(std::string("no ") + id + " after the paste");
                const runtime::Zone& z = zones->at(id);
                if (z.y + z.height > height)
                    session.out_of_window.push_back(id);
            }
            gestures.click(zones->centre("pgn-analyze"));
            phase = Phase::Paste;
            return take_screenshot();
        case Phase::Paste:
            // The games are read on a worker.
            if (state.library_games.empty())
                return take_screenshot();
            session.library = state.library_games.size();
            session.played_after_paste = state.san_moves.size();
            session.entries_after_paste = state.san_moves.size() + state.redo_san_moves.size();
            session.mode_after_paste = state.mode;
            session.white_label = state.white_label;
            session.black_label = state.black_label;
            phase = Phase::Pasted;
            return scan();
        case Phase::Pasted:
            // The whole game played out: a click on its last move.
            if (!zones->has("move-3"))
                return fail("the pasted game is not listed");
            gestures.click(zones->centre("move-3"));
            gestures.wait(2);
            phase = Phase::ScanLabelsBefore;
            return take_screenshot();
        case Phase::ScanLabelsBefore:
            phase = Phase::Review;
            return scan();
        case Phase::Review:
            session.heights_before = move_heights(4);
            if (!zones->has("control-review"))
                return fail("no Review button in the window");
            {
                // The panel reaches into the window from its left edge: the button's right end.
                const runtime::Zone& review = zones->at("control-review");
                gestures.click(
                    { int(review.x + review.width - 20), int(review.y + review.height / 2) });
            }
            phase = Phase::Reviewing;
            return take_screenshot();
        case Phase::Reviewing:
            if (state.reviewing || state.review.empty())
                return take_screenshot();
            session.labels = state.review.size();
            session.status_after_review = state.status;
            phase = Phase::ScanLabelsAfter;
            gestures.wait(2);
            return take_screenshot();
        case Phase::ScanLabelsAfter:
            phase = Phase::SaveAndAppend;
            return scan();
        case Phase::SaveAndAppend:
            session.heights_after = move_heights(4);
            session.card = zones->has("review-card");
            if (!zones->has("pgn-save") || !zones->has("pgn-append"))
                return fail("no Save or Update button in the window");
            dialogs.queue_answer(files / "game.pgn");
            gestures.click(zones->centre("pgn-save"));
            phase = Phase::Appending;
            return take_screenshot();
        case Phase::Appending:
            // The dialog runs on a worker; the file is written when its answer arrives.
            if (!fs::exists(files / "game.pgn"))
                return take_screenshot();
            dialogs.queue_answer(files / "game.pgn");
            gestures.click(zones->centre("pgn-append"));
            phase = Phase::Saved;
            return take_screenshot();
        case Phase::Saved:
            if (read_file(files / "game.pgn").rfind("[Event") == 0)
                return take_screenshot(); // the appended game has not come yet
            session.saved = read_file(files / "game.pgn");
            // The puzzle page shows the searched puzzle and its picture button.
            phase = Phase::Searching;
            app::update(state, Message { Message::ModeSelected { board::PlayMode::Puzzle } });
            return Task::batch({ Task::done(Message { Message::SearchTab {
                                     app::SearchMessage { app::SearchMessage::Search {} } } }),
                take_screenshot() });
        case Phase::Searching:
            if (state.search_tab.searching || state.puzzles.empty())
                return take_screenshot();
            app::update(
                state, Message { Message::PanelTabSelected { views::PanelTab::CurrentPuzzle } });
            phase = Phase::PuzzlePage;
            gestures.wait(2);
            return take_screenshot();
        case Phase::PuzzlePage:
            phase = Phase::Picture;
            return scan();
        case Phase::Picture:
            if (!zones->has("puzzle-screenshot"))
                return fail("no picture button on the puzzle page");
            dialogs.queue_answer(files / "board.jpg");
            gestures.click(zones->centre("puzzle-screenshot"));
            // Waits for the chosen file's message, which ends the session.
            phase = Phase::Done;
            return take_screenshot();
        case Phase::Done:
            return take_screenshot();
        }
        return Task::none();
    });
    for (const platform::FileDialog& dialog : dialogs.shown())
        session.dialog_titles.push_back(dialog.title);
    return session;
}

struct Result {
    Session session;
    std::string jpeg;
};

const Result& result()
{
    static Result result = [] {
        Result r;
        std::string failure = app_test::with_x_pointer([&r](app_test::XButton& button) {
            fs::path root = new_user();
            platform::RecordingDialogs dialogs;
            platform::set_dialogs(&dialogs);
            r.session = run_session(button, dialogs, root / "files");
            platform::set_dialogs(nullptr);
            r.jpeg = read_file(root / "files" / "board.jpg");
            fs::current_path(fs::temp_directory_path());
            fs::remove_all(root);
        });
        if (!failure.empty())
            r.session.failure = failure;
        return r;
    }();
    return result;
}

TEST(NotationWindow, MovesArePlayedListedJumpedToAndPasted)
{
    const Session& s = result().session;
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.failure, "");
    EXPECT_EQ(s.listed, (std::vector<std::string> { "e4", "e5", "Nf3", "Nf6" }));
    EXPECT_EQ(s.list_zones, 4);
    EXPECT_TRUE(s.first_two_in_a_row) << "1. e4 e5 are not one row";

    // The first move's position: the pawn on e4, Black's still on e7, the rest to come.
    EXPECT_EQ(s.played_after_jump, 1u);
    EXPECT_EQ(s.entries_after_jump, 4u);
    ASSERT_TRUE(s.after_jump);
    for (const char* occupied : { "e4", "e7", "g1", "g8" })
        EXPECT_GT(app_test::ink(*s.after_jump, s.board, occupied), 100) << occupied;
    // A piece's outline has hundreds of near-black pixels; a mark drawn over an empty square a few.
    for (const char* empty : { "e2", "e5", "f3", "f6" })
        EXPECT_LT(app_test::ink(*s.after_jump, s.board, empty), 20) << empty;

    // Both pasted games in the library, the first on the board from its start, its players named.
    EXPECT_EQ(s.pasted, two_games);
    EXPECT_EQ(s.out_of_window, std::vector<std::string> {}) << "below the window after the paste";
    EXPECT_EQ(s.library, 2u);
    EXPECT_EQ(s.played_after_paste, 0u);
    EXPECT_EQ(s.entries_after_paste, 4u);
    EXPECT_EQ(s.mode_after_paste, board::PlayMode::Classroom);
    EXPECT_NE(s.white_label.find("Carlsen"), std::string::npos) << s.white_label;
    EXPECT_NE(s.black_label.find("Nepo"), std::string::npos) << s.black_label;
}

TEST(NotationWindow, AReviewedGameIsSavedAndAppendedAndTheBoardPictured)
{
    const Result& r = result();
    const Session& s = r.session;
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.failure, "");
    // A label under each move grows its entry in the list; the card is on the page.
    EXPECT_EQ(s.labels, 4u);
    ASSERT_EQ(s.heights_before.size(), 4u);
    ASSERT_EQ(s.heights_after.size(), 4u);
    for (std::size_t j = 0; j < 4; ++j)
        EXPECT_GT(s.heights_after[j], s.heights_before[j] + 5) << "move " << j;
    EXPECT_TRUE(s.card);
    EXPECT_EQ(s.status_after_review.rfind("Review Complete! White: ", 0), 0u)
        << s.status_after_review;

    EXPECT_EQ(s.saved, saved_then_appended);
    ASSERT_EQ(s.dialog_titles.size(), 3u);

    ASSERT_GE(r.jpeg.size(), 3u);
    EXPECT_EQ(r.jpeg.substr(0, 3), "\xFF\xD8\xFF");
    auto picture = toolkit::decode_image(
        std::span(reinterpret_cast<const std::uint8_t*>(r.jpeg.data()), r.jpeg.size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 545);
    EXPECT_EQ(picture->height, 545);
}

}
