// The Notation page's handlings through update: jumps in the move list, the pasted PGN text,
// the saved and appended games (read back by our reader and by pgn-extract) and the board
// picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include "app/boot.h"
#include "app/notation_files.h"
#include "app/settings.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "games/pgn_reading.h"
#include "model/state.h"
#include "toolkit/images.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using board::PlayMode;

app::AppState fresh_state()
{
    return app::initial_state(app::default_settings(), app::default_settings(), true);
}

// Runs every job of the task and of the tasks that its messages lead to, here.
void settle(app::AppState& state, app::Task task)
{
    // Tasks wait here as a stack: the follow-up of the newest message runs before older ones. Jobs
    // run one after another on the test's thread, so the state is final when the function returns.
    std::vector<app::Task> pending;
    pending.push_back(std::move(task));
    // The guard stops a chain of messages that keep producing tasks after 100 tasks. Whatever is
    // still pending then is dropped without a failure.
    for (int guard = 0; !pending.empty() && guard < 100; ++guard) {
        app::Task next = std::move(pending.back());
        pending.pop_back();
        // Parts that are not jobs, such as window actions, are skipped because no window exists
        // here. A job may also yield no message, which ends its branch.
        for (auto& part : std::move(next).take_parts())
            if (auto* job = std::get_if<app::Task::Job>(&part))
                if (auto message = job->run())
                    pending.push_back(app::update(state, std::move(*message)));
    }
}

// A Classroom board with the moves played through update, as clicks on the move lists do.
app::AppState played(const std::vector<std::string>& moves, app::Language lang = {})
{
    // The tasks that update returns are dropped here, so background work started by a move never
    // runs in these tests.
    auto state = fresh_state();
    state.lang = lang;
    app::update(state, Message::ModeSelected { PlayMode::Classroom });
    for (const auto& san : moves)
        app::update(state, Message::PlayMove { san });
    // A move that update refused would leave the list short, so a typing mistake in a test's moves
    // shows up here and not in a later check.
    EXPECT_EQ(state.english_san_moves.size(), moves.size());
    return state;
}

// Checks the rules that tie the board to its record after a change. The history holds the starting
// position as well as one position per move, so with no moves it has one entry, and its last entry
// is what the board shows.
void expect_in_step(const app::AppState& state)
{
    EXPECT_EQ(board::record_fault(state), std::nullopt);
    EXPECT_EQ(state.history.size(), state.san_moves.size() + 1);
    EXPECT_EQ(board::current_position(state.board), state.history.back());
}

// Types the text into the input and then asks for its analysis. The second task has to be settled
// because the games are read in a job; without that the state would still be the one from before
// the paste.
std::string paste(app::AppState& state, const std::string& text)
{
    app::update(state, Message::PgnInputChanged { text });
    settle(state, app::update(state, Message::AnalyzePgnInput {}));
    return text;
}

// The two games differ in players and result, and one player alone has an Elo, so a test can tell
// which game reached the board and whether the rating was joined to the right name.
const std::string two_games = "[Event \"One\"]\n[White \"Carlsen\"]\n[Black \"Nepo\"]\n"
                              "[WhiteElo \"2830\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
                              "[Event \"Two\"]\n[White \"Ding\"]\n[Black \"Gukesh\"]\n"
                              "[Result \"0-1\"]\n\n1. d4 d5 0-1\n";

TEST(NotationJumps, StepTheGameThroughTheRecord)
{
    const std::vector<std::string> game = { "e4", "e5", "Nf3", "Nc6", "Bb5" };
    struct Step {
        std::size_t to, played;
    };
    // From the end: back, to the start, past the end, forward and to where it stands.
    const Step steps[] = { { 2, 2 }, { 0, 0 }, { 9, 5 }, { 3, 3 }, { 3, 3 }, { 4, 4 } };
    auto state = played(game);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to);
        app::update(state, Message::JumpToMove { step.to });
        EXPECT_EQ(state.san_moves.size(), step.played);
        // A jump moves entries between the played and the redo lists and must lose none. After the
        // jump to 2, two moves are played and three wait, and together they still give the whole
        // game.
        EXPECT_EQ(board::whole_game(state.english_san_moves, state.redo_english_san_moves), game);
        // Five moves make six positions. After the jump to 2, three are in the history (the start
        // and two moves) and three in the redo history.
        EXPECT_EQ(state.history.size() + state.redo_history.size(), game.size() + 1);
        expect_in_step(state);
    }
    // The last jump ends after four moves, so the opening label must equal that of a game in which
    // just those four were played; a label left over from the fifth move would differ.
    EXPECT_EQ(state.opening_label, [&] {
        auto other = played({ "e4", "e5", "Nf3", "Nc6" });
        return other.opening_label;
    }());
}

TEST(NotationJumps, ArmsOfTheMoveList)
{
    auto state = fresh_state();
    bool open = state.review_details_open;
    EXPECT_TRUE(open);
    app::update(state, Message::ToggleReviewDetails {});
    EXPECT_FALSE(state.review_details_open);
}

TEST(PastedPgn, TagScans)
{
    struct Case {
        const char* name;
        std::string text;
        app::PlayerLabels labels;
    };
    // A side without a name tag keeps its placeholder, even when its Elo is known, and fields left
    // out of an expected value take the defaults of PlayerLabels. A repeated tag overrides the
    // earlier one, which is why text with several games is cut to its first game before the scan.
    const Case cases[] = {
        { "name and Elo", "[White \"Carlsen\"]\n[WhiteElo \"2830\"]\n", { "Carlsen (2830)" } },
        { "name", "[White \"Carlsen\"]\n[Black \"Nepo\"]\n", { "Carlsen", "Nepo" } },
        { "none", "1. e4 e5", {} },
        { "a later tag", "[Black \"A\"]\n[Black \"B\"]\n", { "White Player", "B" } },
        { "CRLF", "[White \"Carlsen\"]\r\n[BlackElo \"2700\"]\r\n",
            { "Carlsen", "Black Player (2700)" } },
        { "WhiteElo not White", "[WhiteElo \"2830\"]\n", { "White Player (2830)" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::scan_player_labels(c.text), c.labels);
    }
    // Of two games, the first one's players name the board's game.
    EXPECT_EQ(app::scan_player_labels(app::first_read_game(two_games)),
        (app::PlayerLabels { "Carlsen (2830)", "Nepo" }));
}

TEST(PastedPgn, TextWithoutAGameChangesNothing)
{
    auto state = played({ "e4", "e5" });
    // Set directly to a mode other than Classroom, because a successful paste switches to
    // Classroom and an unwanted switch would otherwise go unseen.
    state.mode = PlayMode::Course;
    auto before_library = state.library_games;
    paste(state, "[Event \"nothing\"]\n\nnot a move\n");
    EXPECT_EQ(state.mode, PlayMode::Course);
    EXPECT_EQ(state.san_moves.size(), 2u);
    EXPECT_EQ(state.result_label, "*");
    EXPECT_EQ(state.white_label, "White Player");
    EXPECT_EQ(state.library_games, before_library);
}

TEST(PastedPgn, TwoGamesGoToTheBoardAndTheLibrary)
{
    auto state = played({ "d4", "Nf6", "c4" });
    app::update(state, Message::ModeSelected { PlayMode::Course });
    // Review labels, variations and arrows that belong to the old game are planted by hand, so
    // that the checks below can tell clearing from never having been filled.
    state.review = { { 0, "Blunder" }, { 1, "Best Move" } };
    state.variation_map = { { 1, "1... d5" } };
    state.master_arrows = { { 12, 28 } };
    paste(state, two_games);
    EXPECT_EQ(state.mode, PlayMode::Classroom);
    EXPECT_EQ(state.result_label, "1-0");
    EXPECT_EQ(state.white_label, "Carlsen (2830)");
    EXPECT_EQ(state.black_label, "Nepo");
    // The pasted game is loaded but stands at its start: nothing is played and all four moves wait
    // to be redone.
    EXPECT_TRUE(state.san_moves.empty());
    // The redo list is a stack with the next move at its back, so the game reads backwards: e4 is
    // last and is the first to be replayed.
    EXPECT_EQ(
        state.redo_english_san_moves, (std::vector<std::string> { "Nc6", "Nf3", "e5", "e4" }));
    EXPECT_EQ(state.library_games.size(), 2u);
    EXPECT_EQ(state.library_filtered, state.library_games);
    EXPECT_TRUE(state.review.empty());
    EXPECT_TRUE(state.variation_map.empty());
    EXPECT_TRUE(state.trainer_book_moves.empty());
    EXPECT_FALSE(state.view_flags.training_arrows);
    EXPECT_FALSE(state.view_flags.course_arrows);
    expect_in_step(state);
}

TEST(PastedPgn, PromotionKeepsTheChosenLanguagesLetter)
{
    auto state = fresh_state();
    state.lang = app::Language::French;
    // The white pawn goes e4, f5, g6, h7 and takes the knight that has returned to g8, which makes
    // nine half-moves ending in a promotion.
    paste(state, "1. e4 f5 2. exf5 g6 3. fxg6 Nf6 4. gxh7 Ng8 5. hxg8=Q *");
    ASSERT_EQ(state.redo_san_moves.size(), 9u);
    // The front of the redo list is the game's last move. The displayed text has the French queen
    // letter D, while the parallel English list keeps Q, the form used in PGN.
    EXPECT_EQ(state.redo_san_moves.front(), "hxg8=D");
    EXPECT_EQ(state.redo_english_san_moves.front(), "hxg8=Q");
    app::update(state, Message::JumpToMove { 9 });
    // The first eight characters of a FEN are the eighth rank here, since none of its squares is
    // empty. The white Q stands on g8 in place of the knight, which shows that the translated move
    // still promotes to a queen.
    EXPECT_EQ(chess::to_fen(state.history.back(), chess::Counters::Reset).substr(0, 8), "rnbqkbQr");
}

TEST(PastedPgn, RunningEngineIsToldTheStartPosition)
{
    // One move is played first, so that the position before the paste differs from the start
    // position expected afterwards.
    auto state = played({ "e4" });
    auto [sender, commands] = runtime::channel<std::string>(8);
    state.engine_sender = sender;
    state.engine_off = false;
    paste(state, two_games);
    std::optional<std::string> last;
    // Empties the channel without waiting and keeps the newest command, as earlier ones may
    // concern a position that has been replaced.
    while (auto command = commands.try_receive())
        last = command;
    ASSERT_TRUE(last);
    EXPECT_NE(last->find("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"), std::string::npos);
}

// --- Saved games ---------------------------------------------------------------------------

std::string saved_through_update(app::AppState& state, const fs::path& path, bool append)
{
    if (append)
        app::update(state, Message::AppendGameFileChosen { path.string() });
    else
        app::update(state, Message::SaveGameFileChosen { path.string() });
    // The file is read as soon as update returns and its task is not run, so these tests rely on
    // the write happening inside update.
    return app_test::read_file(path);
}

const std::string tags_human_white = "[Event \"Vs Engine\"]\n[Site \"Tarnwick\"]\n"
                                     "[White \"Human\"]\n[Black \"Engine\"]\n[Result \"*\"]\n\n";

// Whole files are compared, so a change in tag order, spacing or final newlines fails. A saved
// game starts directly with its first tag, but an appended one starts with a newline of its own,
// even in a file that it creates.
TEST(SavedGames, GoldenBytes)
{
    fs::path folder = app_test::fresh_folder("golden");
    // A game without moves still needs its result mark, so the move text is a lone asterisk.
    auto empty = played({});
    EXPECT_EQ(saved_through_update(empty, folder / "a.pgn", false), tags_human_white + "*\n\n");

    auto three = played({ "e4", "e5", "Nf3" });
    EXPECT_EQ(saved_through_update(three, folder / "b.pgn", false),
        tags_human_white + "1. e4 e5 2. Nf3 *\n\n");

    auto black = played({ "e4" });
    app::update(black, Message::SideSelected { views::SideOption::Black });
    EXPECT_EQ(saved_through_update(black, folder / "c.pgn", false),
        "[Event \"Vs Engine\"]\n[Site \"Tarnwick\"]\n[White \"Engine\"]\n[Black \"Human\"]\n"
        "[Result \"*\"]\n\n1. e4 *\n\n");

    // Appended after a game of ours: two empty lines between them.
    EXPECT_EQ(saved_through_update(three, folder / "b.pgn", true),
        tags_human_white
            + "1. e4 e5 2. Nf3 *\n\n\n[Event \"Vs Engine\"]\n[Site \"Pellmora\"]\n"
              "[White \"Human\"]\n[Black \"Engine\"]\n[Result \"*\"]\n\n"
              "1. e4 e5 2. Nf3 *\n\n");
    // Appending creates a missing file.
    EXPECT_EQ(saved_through_update(three, folder / "new.pgn", true).substr(0, 8), "\n[Event ");
}

// The game's moves as pgn-extract replays them, in coordinates; empty when it refuses them.
std::string pgn_extract_moves(const fs::path& file)
{
    fs::path out = file;
    out += ".uci";
    // The moves go to a second file beside the game. The paths are quoted for the shell, and the
    // tags are left out so that a search meets moves alone.
    std::string command = "/usr/games/pgn-extract -s -Wuci --notags -o '" + out.string() + "' '"
        + file.string() + "' 2>/dev/null";
    // The empty text returned on failure contains no moves, so the callers' searches fail when the
    // program is absent or rejects the game.
    if (std::system(command.c_str()) != 0)
        return {};
    return app_test::read_file(out);
}

TEST(SavedGames, ReadersReplayTheSavedMoves)
{
    fs::path folder = app_test::fresh_folder("replay");
    // French letters on the board; castling and an en-passant capture in the game.
    const std::vector<std::string> french
        = { "e4", "Nf6", "e5", "d5", "exd6", "e6", "Nf3", "Be7", "Bc4", "O-O", "O-O" };
    auto state = played(french, app::Language::French);
    // The board's text for the fifth move is "exd6 e.p.", with the suffix at index 4, right after
    // the four letters of the move. This makes sure that the game really has a suffix which the
    // saved file must not carry.
    ASSERT_EQ(state.san_moves[4].find(" e.p."), 4u); // the board's own text
    saved_through_update(state, folder / "french.pgn", false);
    auto games = games::parse_pgn_games(app_test::read_file(folder / "french.pgn"));
    ASSERT_EQ(games.size(), 1u);
    // The saved moves have to come back with English letters and without the suffix, although the
    // board was showing French ones.
    EXPECT_EQ(games[0].moves, french);
    EXPECT_NE(pgn_extract_moves(folder / "french.pgn")
                  .find("e2e4 g8f6 e4e5 d7d5 e5d6 e7e6 g1f3 f8e7 f1c4 e8g8 e1g1"),
        std::string::npos);

    // A set-up position with Black to move first.
    auto set_up = fresh_state();
    app::update(set_up, Message::ModeSelected { PlayMode::Classroom });
    board::reset_game(set_up, *chess::parse_fen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"));
    // Black's first move is written "1..." and the number rises after it, so White's e4 is move 2.
    for (const char* san : { "Kd7", "e4", "Kc6" })
        app::update(set_up, Message::PlayMove { san });
    std::string text = saved_through_update(set_up, folder / "setup.pgn", false);
    EXPECT_NE(
        text.find(
            "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... Kd7 2. e4 Kc6 *"),
        std::string::npos);
    EXPECT_NE(pgn_extract_moves(folder / "setup.pgn").find("e8d7 e2e4 d7c6"), std::string::npos);
}

// Writes beyond `limit` bytes of any file fail while the guard lives.
struct FileSizeLimit {
    rlimit old {};
    explicit FileSizeLimit(rlim_t limit)
    {
        // By default this signal ends the process when a write passes the limit. Once it is
        // ignored, the write returns an error that the program under test can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

TEST(SavedGames, FailedWritesLoseNothing)
{
    fs::path folder = app_test::fresh_folder("failing");
    auto state = played({ "e4", "e5", "Nf3", "Nc6", "Bb5", "a6" });
    const std::string old_game = tags_human_white + "1. d4 *\n\n";
    app_test::write_file(folder / "saved.pgn", old_game);
    app_test::write_file(folder / "appended.pgn", old_game);
    {
        // The limit leaves room for the old game and 20 bytes more. The new game has the same tags
        // but 33 bytes of move text against the old 9, so it passes the limit by 4 bytes and the
        // save fails near its end. A three-move game would have fitted.
        FileSizeLimit limit(old_game.size() + 20);
        app::update(state, Message::SaveGameFileChosen { (folder / "saved.pgn").string() });
        app::update(state, Message::AppendGameFileChosen { (folder / "appended.pgn").string() });
    }
    EXPECT_EQ(app_test::read_file(folder / "saved.pgn"), old_game);
    EXPECT_EQ(app_test::read_file(folder / "appended.pgn"), old_game);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left.size(), 2u); // no temporary file stays
}

// --- The board picture ---------------------------------------------------------------------

TEST(BoardPicture, CropSizes)
{
    struct Case {
        const char* name;
        float window_height;
        bool coordinates;
        int shot_width, shot_height;
        float scale;
        std::optional<std::pair<int, int>> picture;
    };
    // At height 680 the board's side is 545, which is 135 less, and coordinates add 5 to the width
    // and 10 to the height. A pixel ratio of 2 doubles the crop to 1090. There is no picture when
    // the window is too low for a board or when the shot, here 500 wide, cannot hold 545.
    const Case cases[] = {
        { "680, coordinates off", 680, false, 1000, 700, 1.0f, std::pair { 545, 545 } },
        { "680, coordinates on", 680, true, 1000, 700, 1.0f, std::pair { 550, 555 } },
        { "below 135", 100, false, 1000, 700, 1.0f, std::nullopt },
        { "too large", 680, false, 500, 700, 1.0f, std::nullopt },
        { "pixel ratio 2", 680, false, 2000, 1400, 2.0f, std::pair { 1090, 1090 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runtime::Screenshot shot { c.shot_width, c.shot_height,
            std::vector<std::uint8_t>(std::size_t(c.shot_width) * c.shot_height * 4, 7), c.scale };
        auto picture = app::crop_board_picture(
            shot, app::board_picture_size(c.window_height, c.coordinates));
        // Stops the test when just one of the two has a picture, so the expected size is not read
        // from an empty optional below.
        ASSERT_EQ(picture.has_value(), c.picture.has_value());
        if (picture)
            EXPECT_EQ(std::pair(picture->width, picture->height), *c.picture);
    }
    // Too low a window gives zero for both sides, and the extra room for coordinates is not added
    // to it.
    EXPECT_EQ(app::board_picture_size(100, true), (app::PictureSize { 0, 0 }));
}

TEST(BoardPicture, SavedJpegDecodesAtTheCropSize)
{
    fs::path folder = app_test::fresh_folder("picture");
    auto state = fresh_state();
    // The crop size comes from this stored height and not from the shot, so it has to match the
    // 545 expected below.
    state.settings_tab.window_height = 680;
    runtime::Screenshot shot { 900, 700, {}, 1.0f };
    // Pixels are added row by row as red, green, blue and alpha. Red follows x and green follows
    // y, both wrapping at 256, so the picture is not one flat colour.
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            for (std::uint8_t v :
                { std::uint8_t(x), std::uint8_t(y), std::uint8_t(200), std::uint8_t(255) })
                shot.rgba.push_back(v);
    fs::path path = folder / "board.png"; // JPEG whatever the extension
    app::update(state, Message::ScreenshotFileChosen { shot, path.string() });
    std::string bytes = app_test::read_file(path);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    // Decoding the file proves that it is a complete picture, which its first three bytes alone
    // would not.
    auto picture = toolkit::decode_image(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 545);
    EXPECT_EQ(picture->height, 545);

    app::update(state, Message::ScreenshotFileChosen { shot, std::nullopt }); // cancelled
}

}
