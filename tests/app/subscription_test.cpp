/*
 * Checks which subscriptions an app state asks for and what their event filters let through. The
 * first two tests edit a fresh state step by step and compare the identities of the recipes it
 * yields, so each expectation builds on the assignments above it. The last test feeds made-up
 * events straight to the pointer filter. No stream is ever started: recipes are only inspected.
 */
#include "app/subscription.h"

#include <gtest/gtest.h>
#include "app/boot.h"
#include "app/settings.h"
#include "model/state.h"

namespace {
using app::Message;
using Recipes = std::vector<app::Subscription::Recipe>;

app::AppState fresh_state()
{
    return app::initial_state(app::default_settings(), app::default_settings(), true);
}

std::uint64_t identity_of(const app::Subscription::Recipe& recipe)
{
    // Each alternative of the recipe variant has its own `identity` field, so one generic lambda
    // reads it from event and stream recipes alike.
    return std::visit([](const auto& r) { return r.identity; }, recipe);
}

std::vector<std::uint64_t> identities(const app::AppState& state)
{
    std::vector<std::uint64_t> ids;
    // Held in a local so that it outlives the loop, should recipes() hand out a reference into it.
    auto subscription = app::subscription(state);
    for (const auto& recipe : subscription.recipes())
        ids.push_back(identity_of(recipe));
    return ids;
}

TEST(Subscriptions, FollowTheStateInTheirFixedOrder)
{
    auto state = fresh_state();
    EXPECT_EQ(identities(state), std::vector<std::uint64_t> { app::window_events_identity() });

    state.control_center.dragging = true;
    state.downloading = true;
    state.engine_off = false;
    state.engine_path = "/usr/games/stockfish";
    // The limit and position are not set above, so these two are the fresh state's own values;
    // changing those defaults changes this identity.
    auto engine = app::engine_identity("/usr/games/stockfish", "depth 40", app::start_fen);
    EXPECT_EQ(identities(state),
        (std::vector<std::uint64_t> { app::window_events_identity(),
            app::control_center_pointer_identity(), app::download_identity(), engine }));

    state.control_center.dragging = false;
    state.control_center.resizing = true;
    // Resizing alone keeps the pointer recipe: window, pointer, download and engine still make
    // four.
    EXPECT_EQ(identities(state).size(), 4u);

    // The indices below rely on the order checked above, and std::get throws if a recipe is of the
    // other kind. `window` and `pointer` refer into this vector.
    auto recipes = app::subscription(state).recipes();
    auto& window = std::get<app::Subscription::EventRecipe>(recipes[0]);
    EXPECT_EQ(window.scope, runtime::EventScope::Uncaptured);
    auto& pointer = std::get<app::Subscription::EventRecipe>(recipes[1]);
    EXPECT_EQ(pointer.scope, runtime::EventScope::All);
    EXPECT_EQ(std::get<app::Subscription::StreamRecipe>(recipes[2]).capacity, 100u);
    EXPECT_EQ(std::get<app::Subscription::StreamRecipe>(recipes[3]).capacity, 100u);

    auto message
        = window.filter(runtime::event::KeyPressed { runtime::Key::ArrowLeft, "Left", {} });
    ASSERT_TRUE(message);
    EXPECT_TRUE(std::holds_alternative<Message::EventOccurred>(message->kind));
}

TEST(Subscriptions, EngineStreamIsKeyedByItsThreeTexts)
{
    auto state = fresh_state();
    state.engine_off = false;
    // The engine recipe comes last, so back() finds it only while the engine is on.
    auto started = identities(state).back();
    EXPECT_EQ(identities(state).back(), started); // the same texts keep the running stream

    state.engine_limit = "movetime 1000";
    auto limit_changed = identities(state).back();
    EXPECT_NE(limit_changed, started);
    state.engine_fen = "8/8/8/8/8/8/8/K1k5 w - - 0 1";
    EXPECT_NE(identities(state).back(), limit_changed);
    state.engine_path = "/opt/engine";
    EXPECT_NE(identities(state).back(), limit_changed);

    // Texts are keyed with their lengths: moving a character between them is another stream.
    EXPECT_NE(app::engine_identity("ab", "c", "f"), app::engine_identity("a", "bc", "f"));

    state.engine_off = true;
    // Turning the engine off is enough to drop its stream, although path, limit and position are
    // still set. Only the window events remain.
    EXPECT_EQ(identities(state).size(), 1u);
}

TEST(Subscriptions, PointerFilterFollowsTheLeftButtonOnly)
{
    using C = app::ControlCenterMessage;
    auto moved = app::control_center_pointer_filter(runtime::event::PointerMoved { 12.5f, 40 });
    ASSERT_TRUE(moved);
    auto& inner = std::get<Message::ControlCenter>(moved->kind).message;
    EXPECT_EQ(std::get<C::PointerMoved>(inner.kind).point, (toolkit::Point { 12.5f, 40 }));

    auto left = app::control_center_pointer_filter(
        runtime::event::ButtonReleased { runtime::event::Button::Left });
    ASSERT_TRUE(left);
    EXPECT_TRUE(std::holds_alternative<C::DragEnded>(
        std::get<Message::ControlCenter>(left->kind).message.kind));

    // Another button's release, a left press and a key each give no message, so none of them can
    // end a drag.
    EXPECT_FALSE(app::control_center_pointer_filter(
        runtime::event::ButtonReleased { runtime::event::Button::Right }));
    EXPECT_FALSE(app::control_center_pointer_filter(
        runtime::event::ButtonPressed { runtime::event::Button::Left }));
    EXPECT_FALSE(app::control_center_pointer_filter(
        runtime::event::KeyPressed { runtime::Key::Escape, "", {} }));
}
}
