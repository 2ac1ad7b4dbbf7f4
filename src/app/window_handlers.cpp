#include "app/window_handlers.h"

#include <cstdio>
#include <thread>
#include "app/board_moves.h"
#include "app/settings.h"
#include "board/engine_control.h"
#include "model/state.h"
#include "views/control_center.h"

namespace app {
namespace {
    namespace action = runtime::window_action;

    // Window actions wait for the window's identity, which the start-up query brings before
    // any user input.
    Task window_task(const AppState& state, runtime::WindowAction window_action)
    {
        if (!state.window_id)
            return Task::none();
        return Task::window(std::move(window_action));
    }

    // Closing does not wait for the identity: a window whose identity never arrived must
    // still close.
    Task close_window()
    {
        return Task::window(action::Close {});
    }

    void save_kept_window_state(const AppState& state)
    {
        const SettingsTab& tab = state.settings_tab;
        save_window_state(tab.window_width, tab.window_height, tab.maximized);
    }

    // With no engine to wait for: ask whether the window is maximized, then save and close.
    Task confirm_close()
    {
        return Task::window(action::QueryMaximized {}, [](const runtime::WindowReply& reply) {
            const bool* maximized = std::get_if<bool>(&reply);
            return Message(Message::WindowCloseConfirmed { maximized && *maximized });
        });
    }
}

bool send_exit(board::EngineSender& sender, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!sender.try_send("EXIT")) {
        if (sender.is_closed() || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Task on(AppState& state, const Message::WindowIdReceived& message)
{
    state.window_id = message.id;
    if (!message.id)
        return Task::none();
    return Task::window(action::Maximize { state.settings_tab.maximized });
}

Task on_close_requested(AppState& state)
{
    if (!state.engine_off && state.engine_sender) {
        if (send_exit(*state.engine_sender))
            return Task::none(); // the stream stops the engine and answers StopEngine(true)
        std::printf("Error stopping engine.\n");
    }
    // The engine is off, still starting, or its stream has ended: switching it off drops the
    // stream, which ends the engine process, and the window closes without waiting for it.
    if (!state.engine_off) {
        board::stop_engine(state);
        state.engine_off = true;
        state.engine_sender.reset();
    }
    return confirm_close();
}

Task on_window_resized(AppState& state, float width, float height)
{
    if (!state.compact_window) {
        state.settings_tab.window_width = width;
        state.settings_tab.window_height = height;
    }
    // The control centre stays where it can be grabbed in the new size.
    views::fit_control_center(state.control_center, { width, height });
    return Task::none();
}

Task on(AppState& state, const Message::ToggleCompactWindow&)
{
    const SettingsTab& tab = state.settings_tab;
    if (state.compact_window) {
        state.compact_window = false;
        return window_task(state, action::Resize { tab.window_width, tab.window_height });
    }
    state.compact_window = true;
    // Narrow enough to hold the board alone.
    return window_task(state, action::Resize { tab.window_height - 120 + 25, tab.window_height });
}

Task on(AppState& state, const Message::StartEngine& message)
{
    return board::on_engine_message(state, message);
}

Task on(AppState& state, const Message::StopEngine& message)
{
    if (!message.exiting)
        return board::on_engine_message(state, message);
    board::stop_engine(state);
    state.engine_off = true;
    state.engine_sender.reset();
    save_kept_window_state(state);
    return close_window();
}

Task on(AppState& state, const Message::EngineOutputReceived& message)
{
    return apply_engine_output(state, message.output);
}

Task on(AppState& state, Message::EngineReady message)
{
    return board::on_engine_message(state, std::move(message));
}

Task on(AppState& state, const Message::WindowCloseConfirmed& message)
{
    state.settings_tab.maximized = message.maximized;
    save_kept_window_state(state);
    return close_window();
}

}
