// The application loop in a real window (SDL's offscreen driver with Mesa).
#include "toolkit/run.h"

#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "base/files.h"

namespace {

using runtime::Task;
namespace wa = runtime::window_action;

struct Counts {
    int views = 0;
    int frames = 0; // the theme is asked once per drawn frame
    std::vector<std::string> updates;
};

// Messages are plain strings here: what happened, in order.
using Message = std::string;

struct State {
    Counts* counts;
    int shots = 0;
    std::optional<runtime::Screenshot> shot;
    std::uint32_t window_id = 0;
};

toolkit::WindowSettings test_window(float width = 320, float height = 240)
{
    toolkit::WindowSettings settings;
    settings.title = "Loop test";
    settings.size = { width, height };
    settings.fonts.sizes = { 16 };
    return settings;
}

toolkit::Application<State, Message> counting_app(Counts& counts)
{
    toolkit::Application<State, Message> app;
    app.view = [&counts](const State&) -> toolkit::Element<Message> {
        ++counts.views;
        return toolkit::text("counting");
    };
    app.subscription = [](const State&) {
        return runtime::Subscription<Message>::events(1, runtime::EventScope::Uncaptured,
            [](const runtime::Event& event) -> std::optional<Message> {
                if (std::holds_alternative<runtime::event::CloseRequested>(event))
                    return "close requested";
                return std::nullopt;
            });
    };
    app.theme = [&counts](const State&) {
        ++counts.frames;
        return toolkit::Theme::light();
    };
    app.window = test_window();
    return app;
}

void push_pointer_motion()
{
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 10;
    event.motion.y = 10;
    SDL_PushEvent(&event);
}

// What a signal such as Ctrl-C turns into.
void push_quit()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void push_close_request(std::uint32_t window_id)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = window_id;
    SDL_PushEvent(&event);
}

TEST(Loop, PointerFramesDoNotRebuildTheView)
{
    Counts counts;
    auto app = counting_app(counts);
    app.boot = [&counts] { return std::pair { State { &counts }, Task<Message>::none() }; };
    // Each frame moves the pointer, which keeps frames coming but sends no message, until
    // the twentieth asks to close.
    app.theme = [&counts](const State&) {
        if (++counts.frames < 20)
            push_pointer_motion();
        else if (counts.frames == 20)
            push_quit();
        return toolkit::Theme::light();
    };
    app.update = [&counts](State&, Message message) {
        counts.updates.push_back(message);
        return Task<Message>::window(wa::Close {});
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(counts.updates, (std::vector<Message> { "close requested" }));
    EXPECT_GE(counts.frames, 20);
    EXPECT_EQ(counts.views, 1); // at boot; the one message closed the window
}

TEST(Loop, ViewIsBuiltOnceAfterEachBatchOfMessages)
{
    Counts counts;
    auto app = counting_app(counts);
    // Window queries answer at once, so boot's three replies reach update in one batch; each
    // screenshot needs a frame, so each of those replies comes in a batch of its own.
    app.boot = [&counts] {
        auto id = Task<Message>::window(
            wa::QueryId {}, [](const runtime::WindowReply&) { return "id"; });
        auto maximized = Task<Message>::window(
            wa::QueryMaximized {}, [](const runtime::WindowReply&) { return "maximized"; });
        return std::pair { State { &counts },
            Task<Message>::batch({ std::move(id), std::move(maximized),
                Task<Message>::window(
                    wa::QueryId {}, [](const runtime::WindowReply&) { return "id"; }) }) };
    };
    app.update = [&counts](State& state, Message message) {
        counts.updates.push_back(message);
        if (message == "maximized" || message == "id")
            return state.shots == 0 && counts.updates.size() == 3 ? Task<Message>::window(
                       wa::TakeScreenshot {}, [](const runtime::WindowReply&) { return "shot"; })
                                                                  : Task<Message>::none();
        if (++state.shots < 3)
            return Task<Message>::window(
                wa::TakeScreenshot {}, [](const runtime::WindowReply&) { return "shot"; });
        return Task<Message>::window(wa::Close {});
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(
        counts.updates, (std::vector<Message> { "id", "maximized", "id", "shot", "shot", "shot" }));
    EXPECT_EQ(counts.views, 1 + 1 + 2); // boot, its batch, two shots (the third closes)
    EXPECT_GE(counts.frames, 3);
}

TEST(Loop, CloseRequestReachesUpdateAndTheWindowStaysOpen)
{
    Counts counts;
    auto app = counting_app(counts);
    app.boot = [&counts] {
        return std::pair { State { &counts },
            Task<Message>::window(wa::QueryId {}, [](const runtime::WindowReply& reply) {
                return "id " + std::to_string(std::get<runtime::WindowId>(reply).value);
            }) };
    };
    std::optional<runtime::Screenshot> last_shot;
    app.update = [&](State&, Message message) {
        counts.updates.push_back(message.starts_with("id ") ? "id" : message);
        if (message.starts_with("id ")) {
            push_close_request(static_cast<std::uint32_t>(std::stoul(message.substr(3))));
            return Task<Message>::none();
        }
        if (message == "close requested") // the window must still draw: take its picture
            return Task<Message>::window(
                wa::TakeScreenshot {}, [&](const runtime::WindowReply& reply) {
                    last_shot = std::get<runtime::Screenshot>(reply);
                    return "shot";
                });
        return Task<Message>::window(wa::Close {});
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(counts.updates, (std::vector<Message> { "id", "close requested", "shot" }));
    ASSERT_TRUE(last_shot);
    EXPECT_EQ(last_shot->width, 320);
    EXPECT_EQ(last_shot->height, 240);
}

TEST(Loop, WorkerResultsWakeTheLoop)
{
    Counts counts;
    auto app = counting_app(counts);
    app.boot = [&counts] {
        // Results arrive from the pool while the window is idle; each must still be handled.
        std::vector<Task<Message>> jobs;
        for (int i = 0; i < 5; ++i)
            jobs.push_back(Task<Message>::perform(
                [i] { return i; }, [](int i) { return "job " + std::to_string(i); }));
        return std::pair { State { &counts }, Task<Message>::batch(std::move(jobs)) };
    };
    app.update = [&counts](State&, Message message) {
        counts.updates.push_back(message);
        return counts.updates.size() == 5 ? Task<Message>::window(wa::Close {})
                                          : Task<Message>::none();
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    std::sort(counts.updates.begin(), counts.updates.end());
    EXPECT_EQ(
        counts.updates, (std::vector<Message> { "job 0", "job 1", "job 2", "job 3", "job 4" }));
    EXPECT_LE(counts.views, 6);
}

TEST(Loop, AZoneQueryIsAnsweredFromTheLayoutOnScreen)
{
    Counts counts;
    auto app = counting_app(counts);
    app.view = [](const State&) -> toolkit::Element<Message> {
        auto square = [](const char* id) {
            return toolkit::Element<Message>(
                toolkit::container(toolkit::text(id)).width(50).height(50).id(id));
        };
        return toolkit::row(square("a"), square("b"), square("c")).id("row");
    };
    app.boot = [&counts] { return std::pair { State { &counts }, Task<Message>::none() }; };
    // Once a few frames have been drawn, the close request asks what lies under (130, 20).
    app.theme = [&counts](const State&) {
        if (++counts.frames == 3)
            push_quit();
        return toolkit::Theme::light();
    };
    app.update = [&counts](State&, Message message) {
        counts.updates.push_back(message);
        if (message == "close requested")
            return Task<Message>::window(wa::FindZones { 130, 20, { "a", "c" } },
                [](const runtime::WindowReply& reply) -> Message {
                    auto* zones = std::get_if<runtime::Zones>(&reply);
                    if (!zones)
                        return "no zones";
                    std::string found = "zones";
                    for (const runtime::Zone& zone : *zones)
                        found += " " + zone.id + "@" + std::to_string(int(zone.x));
                    return found;
                });
        return Task<Message>::window(wa::Close {});
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(counts.updates, (std::vector<Message> { "close requested", "zones c@100" }));
}

struct Rgb {
    int r, g, b;
};

// Counts the pixels of a region that satisfy `test`.
template <typename F>
int count_pixels(const runtime::Screenshot& shot, toolkit::Rect region, F test)
{
    int count = 0;
    for (int y = int(region.y); y < int(region.bottom()); ++y)
        for (int x = int(region.x); x < int(region.right()); ++x) {
            const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
            count += test(Rgb { p[0], p[1], p[2] }) ? 1 : 0;
        }
    return count;
}

Rgb pixel(const runtime::Screenshot& shot, int x, int y)
{
    const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
    return { p[0], p[1], p[2] };
}

TEST(Loop, DrawsTextEmojiChineseSvgAndCanvas)
{
    const std::string knight = std::string(TNK_TEST_DIR) + "/fixtures/wN.svg";
    Counts counts;
    auto app = counting_app(counts);
    app.window = test_window(240, 320);
    app.window.fonts.texts = { "Hello", "设置", "🚀" };
    app.window.fonts.sizes = { 16, 32 };
    app.theme = [](const State&) { return toolkit::Theme::dark(); }; // background (43, 45, 49)
    // Rows of fixed heights from the top: text, Chinese, emoji, a 64 px piece, a canvas.
    app.view = [&](const State&) -> toolkit::Element<Message> {
        auto row_of = [](toolkit::Widget content) {
            return toolkit::container(std::move(content))
                .width(toolkit::fixed(200))
                .height(toolkit::fixed(60));
        };
        return toolkit::column(row_of(toolkit::text("Hello").size(32)),
            row_of(toolkit::text("设置").size(32)), row_of(toolkit::text("🚀").size(32)),
            toolkit::image(knight).width(toolkit::fixed(64)).height(toolkit::fixed(64)),
            toolkit::canvas([](toolkit::Size) {
                toolkit::draw::Frame frame({ 200, 60 });
                frame.arrow({ 10, 30 }, { 190, 30 }, toolkit::Color::rgb(1, 0, 0), 8, 20);
                return std::move(frame).into_geometry();
            })
                .width(toolkit::fixed(200))
                .height(toolkit::fixed(60)));
    };
    std::optional<runtime::Screenshot> shot;
    app.boot = [&counts] {
        return std::pair { State { &counts },
            Task<Message>::window(
                wa::TakeScreenshot {}, [](const runtime::WindowReply&) { return "shot"; }) };
    };
    app.update = [&](State&, Message) { return Task<Message>::window(wa::Close {}); };
    // The reply carries the pixels; keep them through the converter.
    app.boot = [&] {
        return std::pair { State { &counts },
            Task<Message>::window(wa::TakeScreenshot {}, [&](const runtime::WindowReply& reply) {
                shot = std::get<runtime::Screenshot>(reply);
                return "shot";
            }) };
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 240);
    ASSERT_EQ(shot->height, 320);
    if (const char* dump = std::getenv("TNK_DUMP_SCREENSHOT")) { // to look at the picture
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            shot->rgba.data(), 240, 320, 32, 240 * 4, SDL_PIXELFORMAT_RGBA32);
        IMG_SavePNG(s, dump);
        SDL_FreeSurface(s);
    }

    auto light = [](Rgb p) { return p.r > 180 && p.g > 180 && p.b > 180; };
    auto colourful = [](Rgb p) {
        return std::max({ p.r, p.g, p.b }) - std::min({ p.r, p.g, p.b }) > 80;
    };
    // White text on the dark background, and no colour in it.
    EXPECT_GT(count_pixels(*shot, { 0, 0, 200, 60 }, light), 60);
    EXPECT_EQ(count_pixels(*shot, { 0, 0, 200, 60 }, colourful), 0);
    EXPECT_GT(count_pixels(*shot, { 0, 60, 200, 60 }, light), 150);
    // The emoji keeps its own colours; a missing glyph would be a white box or nothing.
    EXPECT_GT(count_pixels(*shot, { 0, 120, 200, 60 }, colourful), 100);
    // The knight: its white body left of the middle, the background in the corner.
    Rgb body = pixel(*shot, 28 * 64 / 45, 180 + 30 * 64 / 45);
    EXPECT_GT(body.r, 230);
    EXPECT_GT(body.b, 230);
    Rgb corner = pixel(*shot, 1, 181);
    EXPECT_NEAR(corner.r, 43, 3);
    EXPECT_NEAR(corner.b, 49, 3);
    // The arrow's red shaft across the canvas, the background above it.
    Rgb shaft = pixel(*shot, 100, 244 + 30);
    EXPECT_GT(shaft.r, 200);
    EXPECT_LT(shaft.g, 60);
    Rgb above = pixel(*shot, 100, 244 + 5);
    EXPECT_NEAR(above.g, 45, 3);
}

TEST(Loop, ExposedWindowIsDrawnAgain)
{
    Counts counts;
    auto app = counting_app(counts);
    app.boot = [&counts] { return std::pair { State { &counts }, Task<Message>::none() }; };
    // The last of the first few frames is followed by an expose, as when a covering window
    // moves away; the loop would otherwise sleep with a stale picture. The third frame after
    // that ends the run.
    int exposed_at = 0;
    app.theme = [&](const State&) {
        ++counts.frames;
        if (counts.frames == toolkit::detail::FramePacer::settle_frames) {
            exposed_at = counts.frames;
            SDL_Event event {};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_EXPOSED;
            SDL_PushEvent(&event);
        } else if (exposed_at > 0 && counts.frames == exposed_at + 3) {
            push_quit();
        }
        return toolkit::Theme::light();
    };
    app.update = [](State&, Message) { return Task<Message>::window(wa::Close {}); };
    // Should the expose be ignored, nothing would ever draw again; end the run then too.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(10), [&] { return done; }))
            push_quit();
    });
    auto result = toolkit::run(std::move(app));
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    guard.join();
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_GE(counts.frames, exposed_at + 3);
}

TEST(Loop, ResizeRebuildsTheViewWithoutAMessage)
{
    Counts counts;
    auto app = counting_app(counts);
    app.boot = [&counts] {
        return std::pair { State { &counts }, Task<Message>::window(wa::Resize { 400, 300 }) };
    };
    // The second build can only come from the resize; it ends the run.
    app.view = [&counts](const State&) -> toolkit::Element<Message> {
        if (++counts.views == 2)
            push_quit();
        return toolkit::text("resizing");
    };
    app.update = [&counts](State&, Message message) {
        counts.updates.push_back(message);
        return Task<Message>::window(wa::Close {});
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(counts.updates, (std::vector<Message> { "close requested" }));
    EXPECT_EQ(counts.views, 2); // boot and the resize; the close request closes
}

TEST(Loop, FontRegisteredWhileRunningIsTakenIn)
{
    auto mono = toolkit::font_file(toolkit::mono_family, false);
    ASSERT_TRUE(mono);
    auto bytes = base::read_whole_file(mono->path);
    ASSERT_TRUE(bytes);
    Counts counts;
    auto app = counting_app(counts);
    app.theme = [](const State&) { return toolkit::Theme::dark(); };
    app.view = [](const State&) -> toolkit::Element<Message> {
        return toolkit::text("Hello").size(32).font(toolkit::FontFace::named("Loop Test Family"));
    };
    std::optional<runtime::Screenshot> shot;
    // The family arrives from a worker, as the program's own diagram font does.
    app.boot = [&] {
        std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
        return std::pair { State { &counts },
            Task<Message>::perform(
                [data] { return toolkit::register_font("Loop Test Family", data).has_value(); },
                [](bool ok) { return ok ? "registered" : "refused"; }) };
    };
    app.update = [&](State&, Message message) {
        counts.updates.push_back(message);
        if (message == "registered")
            return Task<Message>::window(
                wa::TakeScreenshot {}, [&](const runtime::WindowReply& reply) {
                    shot = std::get<runtime::Screenshot>(reply);
                    return "shot";
                });
        return Task<Message>::window(wa::Close {});
    };
    auto result = toolkit::run(std::move(app));
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(counts.updates, (std::vector<Message> { "registered", "shot" }));
    ASSERT_TRUE(shot);
    // The new atlas was uploaded: its text draws white, not garbage from a stale texture.
    auto light = [](Rgb p) { return p.r > 180 && p.g > 180 && p.b > 180; };
    EXPECT_GT(count_pixels(*shot, { 0, 0, 150, 45 }, light), 60);
}

TEST(Loop, WindowFailureIsAnErrorAndBootIsNotCalled)
{
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    std::string kept = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Counts counts;
    auto app = counting_app(counts);
    bool booted = false;
    app.boot = [&] {
        booted = true;
        return std::pair { State { &counts }, Task<Message>::none() };
    };
    app.update = [](State&, Message) { return Task<Message>::none(); };
    auto result = toolkit::run(std::move(app));
    if (previous)
        setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().text().empty());
    EXPECT_FALSE(booted);
}

TEST(FramePacer, DrawsAfterInputAndSleepsWhenIdle)
{
    toolkit::detail::FramePacer pacer;
    // A new window draws its first frames at once.
    EXPECT_TRUE(pacer.wants_frame(false));
    for (int i = 0; i < toolkit::detail::FramePacer::settle_frames; ++i)
        pacer.drew();
    EXPECT_FALSE(pacer.wants_frame(false));
    EXPECT_EQ(pacer.wait_ms(false, 0, false), toolkit::detail::FramePacer::idle_ms);
    EXPECT_EQ(pacer.wait_ms(false, 0, true), 0); // queued work never waits
    // Something moving keeps frames coming, no faster than one per 16 ms.
    EXPECT_TRUE(pacer.wants_frame(true));
    EXPECT_EQ(pacer.wait_ms(true, 4, false), 12);
    EXPECT_EQ(pacer.wait_ms(true, 40, false), 0);
    pacer.poke();
    EXPECT_TRUE(pacer.wants_frame(false));
}

}
