/*
 * Checks closing, the compact form and the window's identity by calling app::update and inspecting
 * the tasks it returns, with the test answering in place of a real window. With the engine off, a
 * close request first asks whether the window is maximized; the answer returns as
 * WindowCloseConfirmed, which saves the settings and asks for Close. A running engine is sent EXIT
 * instead, and saving and closing wait until StopEngine reports its end.
 */
#include "app/window_handlers.h"

#include <gtest/gtest.h>
#include "app/boot.h"
#include "app/settings.h"
#include "app/subscription.h"
#include "app/task_probe.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "model/state.h"

namespace {
using app::Message;
namespace action = runtime::window_action;

struct Window : testing::Test {
    app::AppState state
        = app::initial_state(app::default_settings(), app::default_settings(), true);

    void SetUp() override
    {
        // A settings file left by an earlier test could satisfy expect_saved or break the check
        // that nothing was saved yet.
        std::filesystem::remove(app::settings_path());
        // Without an identity the window actions yield no task, so the fixture supplies one. The
        // identity test clears it again.
        state.window_id = runtime::WindowId { 1 };
        state.settings_tab.window_width = 1100;
        state.settings_tab.window_height = 700;
    }

    app::Task close_request()
    {
        return app::update(state, Message::EventOccurred { runtime::event::CloseRequested {} });
    }

    // The close request's maximized query, answered, and what follows it.
    app::Task answer_maximized(app::Task query, bool maximized)
    {
        EXPECT_TRUE(app_test::asks_only<action::QueryMaximized>(query));
        // Plays the window's part: the reply goes to the query's callback, and the message that
        // comes out is fed back to update below.
        auto confirmed = app_test::run_single(std::move(query), runtime::WindowReply(maximized));
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(std::get<Message::WindowCloseConfirmed>(confirmed->kind).maximized, maximized);
        return app::update(state, std::move(*confirmed));
    }

    void expect_saved(float width, float height, bool maximized)
    {
        auto file = app::read_settings_file(app::settings_path());
        // Leaves only this helper when the file could not be read; the calling test carries on
        // with the failure noted.
        ASSERT_EQ(file.state, app::SettingsFile::State::Read);
        EXPECT_EQ(file.settings.window_width, width);
        EXPECT_EQ(file.settings.window_height, height);
        EXPECT_EQ(file.settings.maximized, maximized);
    }
};

TEST_F(Window, CloseWithTheEngineOffSavesTheWindowAndCloses)
{
    auto close = answer_maximized(close_request(), true);
    EXPECT_TRUE(app_test::asks_only<action::Close>(close));
    expect_saved(1100, 700, true);
    EXPECT_TRUE(state.settings_tab.maximized);
}

TEST_F(Window, CloseWithTheEngineRunningWaitsForItToEnd)
{
    // The receiver has to stay alive for the whole test, since a channel without one makes the
    // send fail and the close go ahead at once.
    auto [sender, commands] = runtime::channel<std::string>(board::engine_channel_capacity);
    state.engine_off = false;
    state.engine_sender = sender;

    EXPECT_TRUE(close_request().is_none());
    EXPECT_EQ(commands.try_receive(), "EXIT");
    EXPECT_FALSE(std::filesystem::exists(app::settings_path()));

    // The engine stream answers once the engine has ended.
    auto close = app::update(state, Message::StopEngine { true });
    // StopEngine with exiting true leads straight to Close, with no maximized query in between.
    EXPECT_TRUE(app_test::asks_only<action::Close>(close));
    expect_saved(1100, 700, false);
    EXPECT_TRUE(state.engine_off);
}

TEST_F(Window, CloseWhileTheEngineStartsStillClosesAtOnce)
{
    state.engine_off = false; // switched on, its handshake not answered yet
    // Counted while the engine still counts as on, so that one recipe fewer after the close shows
    // its stream leaving the list.
    auto subscribed = app::subscription(state).recipes().size();

    auto close = answer_maximized(close_request(), false);
    EXPECT_TRUE(app_test::asks_only<action::Close>(close));
    EXPECT_TRUE(state.engine_off);
    EXPECT_EQ(app::subscription(state).recipes().size(), subscribed - 1); // the stream is dropped
    expect_saved(1100, 700, false);
}

TEST_F(Window, CloseAfterTheEngineStreamEndedDoesNotWaitForIt)
{
    auto [sender, commands] = runtime::channel<std::string>(board::engine_channel_capacity);
    state.engine_off = false;
    state.engine_sender = sender;
    commands = {}; // the stream is gone with its end of the channel

    // Capturing begins right before the request, so the text compared holds only what the failed
    // send printed.
    testing::internal::CaptureStdout();
    auto query = close_request();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error stopping engine.\n");
    auto close = answer_maximized(std::move(query), false);
    EXPECT_TRUE(app_test::asks_only<action::Close>(close));
    EXPECT_TRUE(state.engine_off);
    EXPECT_FALSE(state.engine_sender);
}

TEST_F(Window, ExitSendGivesUpOnAFullChannelWithinItsLimit)
{
    auto [sender, commands] = runtime::channel<std::string>(1);
    ASSERT_TRUE(sender.try_send("fen"));
    // A limit of zero fails at once on a full channel, yet the same limit succeeds below once a
    // place is free, so at least one attempt is made whatever the limit.
    EXPECT_FALSE(app::send_exit(sender, std::chrono::milliseconds(0)));
    commands.try_receive();
    EXPECT_TRUE(app::send_exit(sender, std::chrono::milliseconds(0)));
    EXPECT_EQ(commands.try_receive(), "EXIT");
}

// Going compact asks for width 585 and keeps the height of 680. The Resized event that follows
// must not replace the stored 1010, which is the width to return to. Once the window is wide
// again, a resize to 1300 by 900 is stored as usual.
TEST_F(Window, CompactFormKeepsTheSizeItLeaves)
{
    state.settings_tab.window_height = 680;
    state.settings_tab.window_width = 1010;
    auto narrow = app::update(state, Message::ToggleCompactWindow {});
    auto actions = app_test::window_actions(narrow);
    ASSERT_EQ(actions.size(), 1u);
    auto resize = std::get<action::Resize>(actions[0]);
    EXPECT_EQ(resize.width, 585);
    EXPECT_EQ(resize.height, 680);

    app::update(state, Message::EventOccurred { runtime::event::Resized { 585, 680 } });
    EXPECT_EQ(state.settings_tab.window_width, 1010);

    auto wide = app::update(state, Message::ToggleCompactWindow {});
    resize = std::get<action::Resize>(app_test::window_actions(wide).at(0));
    EXPECT_EQ(resize.width, 1010);
    EXPECT_EQ(resize.height, 680);
    EXPECT_FALSE(state.compact_window);

    app::update(state, Message::EventOccurred { runtime::event::Resized { 1300, 900 } });
    EXPECT_EQ(state.settings_tab.window_width, 1300);
    EXPECT_EQ(state.settings_tab.window_height, 900);
}

TEST_F(Window, WindowActionsWaitForTheWindowsIdentity)
{
    state.window_id.reset();
    EXPECT_TRUE(app::update(state, Message::ToggleCompactWindow {}).is_none());
    EXPECT_TRUE(app::update(state, Message::WindowIdReceived { std::nullopt }).is_none());

    state.settings_tab.maximized = false;
    // Receiving the identity triggers a Maximize action that carries the stored flag. It is sent
    // for false as well as for true.
    auto maximize = app::update(state, Message::WindowIdReceived { runtime::WindowId { 7 } });
    EXPECT_EQ(state.window_id, runtime::WindowId { 7 });
    auto actions = app_test::window_actions(maximize);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_FALSE(std::get<action::Maximize>(actions[0]).maximized);

    state.settings_tab.maximized = true;
    actions = app_test::window_actions(
        app::update(state, Message::WindowIdReceived { runtime::WindowId { 7 } }));
    EXPECT_TRUE(std::get<action::Maximize>(actions.at(0)).maximized);
}
}
