/*
 * Runs tasks on the test's own thread through run_single and checks the message each one produces.
 * Dialog tests replace the platform's dialogs with a recorder that answers from a queue and
 * remembers what was shown. Window tasks are handed a reply made by the test, so no window is
 * needed. The settings and games tests work on real files that they write first.
 */
#include "app/tasks.h"

#include <gtest/gtest.h>
#include "app/settings.h"
#include "app/task_probe.h"
#include "app/temp_home.h"
#include "board/engine_position.h"
#include "openings/scrambled.h"
#include "platform/recording_dialogs.h"

namespace {
using app::Message;

// Installs the recorder for one test and takes it out again afterwards. The recorder is a member
// of the fixture, so without the reset the platform would keep a pointer to a destroyed object.
struct Dialogs : testing::Test {
    platform::RecordingDialogs recording;
    void SetUp() override { platform::set_dialogs(&recording); }
    void TearDown() override { platform::set_dialogs(nullptr); }
};

TEST_F(Dialogs, EachTaskShowsItsDialogAndDeliversThePath)
{
    using Kind = platform::DialogKind;
    struct Case {
        // A function rather than a finished task, because run_single consumes its task and each
        // case needs two.
        app::Task (*task)();
        platform::FileDialog dialog;
        // Position of the expected message in the variant, comparable with kind.index(), so one
        // loop can check different message types.
        std::size_t delivers;
    };
    const Case cases[] = {
        { app::save_game_dialog, { Kind::SaveFile, "", { { "pgn", { "pgn" } } }, "game.pgn" },
            app::kind_of<Message::SaveGameFileChosen>() },
        { app::pick_append_pgn_file,
            { Kind::OpenFile, "Select PGN file to append game", { { "pgn", { "pgn" } } }, "" },
            app::kind_of<Message::AppendGameFileChosen>() },
        { app::pick_pgn_file, { Kind::OpenFile, "", { { "pgn", { "pgn" } } }, "" },
            app::kind_of<Message::PgnFileChosen>() },
        { app::pick_pgn_database_file,
            { Kind::OpenFile, "", { { "PGN Database", { "pgn" } } }, "" },
            app::kind_of<Message::PgnDatabaseChosen>() },
        { app::pick_settings_path, { Kind::OpenFile, "", {}, "" },
            app::kind_of<Message::EnginePathChosen>() },
    };
    for (const auto& [task, dialog, delivers] : cases) {
        SCOPED_TRACE(delivers);
        // One answer for two runs: the first takes it and the second finds the queue empty. A
        // cancelled dialog must still deliver the same kind of message, not none.
        recording.queue_answer(std::filesystem::path("/home/jo/games.pgn"));
        auto chosen = app_test::run_single(task());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->kind.index(), delivers);
        EXPECT_EQ(recording.shown().back(), dialog);
        auto cancelled = app_test::run_single(task()); // no answer queued: cancelled
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(cancelled->kind.index(), delivers);
    }
    recording.queue_answer(std::filesystem::path("/tmp/a.pgn"));
    // The loop above compares only message kinds; this reads the path itself. `auto` copies it out
    // before the temporary message is destroyed at the end of the statement.
    auto path
        = std::get<Message::PgnFileChosen>(app_test::run_single(app::pick_pgn_file())->kind).path;
    EXPECT_EQ(path, "/tmp/a.pgn");
    EXPECT_FALSE(
        std::get<Message::PgnFileChosen>(app_test::run_single(app::pick_pgn_file())->kind).path);
}

TEST_F(Dialogs, ImageDialogCarriesTheScreenshot)
{
    // Two pixels by one at four bytes each, hence eight values.
    runtime::Screenshot shot { 2, 1, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    recording.queue_answer(std::filesystem::path("/tmp/board.jpg"));
    auto chosen = app_test::run_single(app::pick_image_file(shot));
    auto& message = std::get<Message::ScreenshotFileChosen>(chosen->kind);
    EXPECT_EQ(message.path, "/tmp/board.jpg");
    // The pixels travel through the dialog job into the message, next to the chosen path.
    EXPECT_EQ(message.screenshot.rgba, shot.rgba);
    EXPECT_EQ(recording.shown().back(),
        (platform::FileDialog {
            platform::DialogKind::SaveFile, "", { { "jpg", { "jpg", "jpeg" } } }, "" }));
}

TEST(Tasks, SettingsRefreshAppliesTheTabToTheFileWithoutWritingIt)
{
    // The engine path is a field the tab also sets, while the limit and rating are not. The file
    // thus shows both what is replaced and what is kept.
    app::PellmoraConfig file = app::default_settings();
    file.engine_path = "/old/engine";
    file.engine_limit = "depth 9";
    file.last_min_rating = 1234;
    app::save_settings(file);
    // Taken after the save and before the task runs, so the last comparison would catch a write by
    // the task.
    auto before = app_test::read_file(app::settings_path());

    // Filled by position: engine path text, token, sound, auto-load, flip, coordinates, language,
    // then the two themes. The four bools are neighbours, so swapping two of them still compiles.
    app::SettingsRefresh tab { "", "lip_token", false, false, true, true, app::Language::Dutch,
        app::PieceTheme::Merida, app::BoardTheme::Trans };
    auto refreshed = app_test::run_single(app::refresh_settings_task(tab));
    ASSERT_TRUE(refreshed);
    auto& settings = *std::get<Message::SettingsSaved>(refreshed->kind).settings;
    EXPECT_FALSE(settings.engine_path); // an empty box means no engine
    EXPECT_EQ(settings.lichess_api_token, "lip_token");
    EXPECT_FALSE(settings.play_sound);
    EXPECT_FALSE(settings.auto_load_next);
    EXPECT_TRUE(settings.flip_board);
    EXPECT_TRUE(settings.show_coordinates);
    EXPECT_EQ(settings.lang, app::Language::Dutch);
    EXPECT_EQ(settings.piece_theme, app::PieceTheme::Merida);
    EXPECT_EQ(settings.board_theme, app::BoardTheme::Trans);
    EXPECT_EQ(settings.engine_limit, "depth 9"); // the file's own fields stay
    EXPECT_EQ(settings.last_min_rating, 1234);
    EXPECT_EQ(app_test::read_file(app::settings_path()), before);

    tab.engine_path_text = "/new/engine";
    // The merge can also be called directly on settings in memory, without a task; here a
    // non-empty box replaces "/old/engine".
    EXPECT_EQ(app::refreshed_settings(file, tab).engine_path, "/new/engine");
}

TEST(Tasks, EnginePositionIsSentAndAnEndedStreamIgnored)
{
    auto [sender, commands] = runtime::channel<std::string>(board::engine_channel_capacity);
    // run_single returns only after the job has run, so the position is already in the channel
    // when try_receive looks for it.
    auto tick
        = app_test::run_single(board::send_engine_position(sender, "8/8/8/8/8/8/8/K1k5 w - - 0 1"));
    ASSERT_TRUE(tick);
    EXPECT_TRUE(std::holds_alternative<Message::Tick>(tick->kind));
    EXPECT_EQ(commands.try_receive(), "8/8/8/8/8/8/8/K1k5 w - - 0 1");

    // Replacing the receiver with an empty one drops the receiving end. The next send has no
    // reader, yet the task must still finish with a plain Tick.
    commands = {};
    tick = app_test::run_single(board::send_engine_position(sender, "fen"));
    ASSERT_TRUE(tick);
    EXPECT_TRUE(std::holds_alternative<Message::Tick>(tick->kind));
}

TEST(Tasks, WindowRepliesBecomeTheirMessages)
{
    auto id = app_test::run_single(
        app::query_window_id(), runtime::WindowReply(runtime::WindowId { 3 }));
    EXPECT_EQ(std::get<Message::WindowIdReceived>(id->kind).id, runtime::WindowId { 3 });
    // A default reply carries no window id; the message still arrives, with its id empty.
    auto none = app_test::run_single(app::query_window_id(), runtime::WindowReply());
    EXPECT_FALSE(std::get<Message::WindowIdReceived>(none->kind).id);

    runtime::Screenshot shot { 1, 1, { 9, 9, 9, 255 } };
    auto taken = app_test::run_single(app::take_screenshot(), runtime::WindowReply(shot));
    EXPECT_EQ(std::get<Message::ScreenshotTaken>(taken->kind).screenshot.rgba, shot.rgba);

    // A ready message goes through run_single like the other tasks and comes out as the message it
    // was given.
    auto ready = app_test::run_single(app::ready_message(Message::RedoMove {}));
    EXPECT_TRUE(std::holds_alternative<Message::RedoMove>(ready->kind));
}

TEST(Tasks, GamesFilesAreReadWholeOrEmpty)
{
    auto folder = app_test::fresh_folder("games");
    app_test::write_file(folder / "games.pgn", "[Event \"a\"]\n\n1. e4 *\n");
    EXPECT_EQ(app::read_games_file_whole(folder / "games.pgn"), "[Event \"a\"]\n\n1. e4 *\n");
    // A missing file reads as empty text, so the result alone does not tell it from an empty file.
    EXPECT_EQ(app::read_games_file_whole(folder / "missing.pgn"), "");

    // A ".dat" file is a scrambled one, whatever the letter case of its extension.
    const std::string game = "[Event \"b\"]\n\n1. d4 *\n";
    for (const char* name : { "White.dat", "Black.DAT", "Mixed.Dat" }) {
        SCOPED_TRACE(name);
        // Written scrambled and expected back as plain text from both the whole and the capped
        // reader.
        app_test::write_file(folder / name, openings::scramble(game));
        EXPECT_EQ(app::read_games_file_whole(folder / name), game);
        EXPECT_EQ(app::read_games_file_capped(folder / name), game);
    }
    // The extension decides, not the content: scrambled bytes under ".pgn" come back exactly as
    // stored.
    app_test::write_file(folder / "plain.pgn", openings::scramble(game));
    EXPECT_EQ(app::read_games_file_whole(folder / "plain.pgn"), openings::scramble(game));
}
}
