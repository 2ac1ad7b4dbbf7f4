#include "toolkit/window.h"

#include <SDL.h>
#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The GL driver's libraries are unloaded when the last window goes; their few leaks then show
// up in the sanitizer run as "<unknown module>", which no suppression can name. Keeping them
// loaded for the whole test program lets scripts/lsan.supp match them.
const bool gl_driver_kept = [] {
    for (const char* library :
        { "libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0", "libgbm.so.1",
            "libglapi.so.0", "libdbus-1.so.3", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so" })
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    return true;
}();

// The frames the window really shows: its calls of SDL_GL_SwapWindow, counted on their way to
// SDL's own (this definition takes the toolkit's calls, being in the program itself).
std::atomic<int> swaps = 0;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    static auto real
        = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    ++swaps;
    real(window);
}

namespace {

toolkit::WindowSettings small_window()
{
    toolkit::WindowSettings settings;
    settings.title = "Window test";
    settings.size = { 320, 200 };
    settings.fonts.sizes = { 16 };
    return settings;
}

TEST(Window, OpensAtItsLogicalSizeAndAnswersActions)
{
    auto opened = toolkit::Window::open(small_window());
    ASSERT_TRUE(opened) << opened.error().text();
    auto& window = **opened;
    EXPECT_EQ(window.size(), (toolkit::Size { 320, 200 }));
    auto id = window.perform(runtime::window_action::QueryId {});
    ASSERT_TRUE(std::holds_alternative<runtime::WindowId>(id));
    EXPECT_NE(std::get<runtime::WindowId>(id).value, 0u);
    EXPECT_EQ(std::get<runtime::WindowId>(id), window.id());

    window.perform(runtime::window_action::Resize { 400, 300 });
    window.wait(0);
    EXPECT_EQ(window.size(), (toolkit::Size { 400, 300 }));
    auto maximized = window.perform(runtime::window_action::QueryMaximized {});
    ASSERT_TRUE(std::holds_alternative<bool>(maximized));
    EXPECT_FALSE(std::get<bool>(maximized));
    EXPECT_FALSE(window.is_closed());
    window.perform(runtime::window_action::Close {});
    EXPECT_TRUE(window.is_closed());

    // ImGui's backends serve one window: a second is refused, not allowed to take them over.
    auto second = toolkit::Window::open(small_window());
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().text().find("open already"), std::string::npos);
}

TEST(Window, NeverSmallerThanItsMinimumSize)
{
    toolkit::WindowSettings settings = small_window();
    settings.min_size = { 400, 300 };
    auto opened = toolkit::Window::open(settings);
    ASSERT_TRUE(opened) << opened.error().text();
    auto& window = **opened;
    EXPECT_EQ(window.size(), (toolkit::Size { 400, 300 })); // asked for 320 × 200
    window.perform(runtime::window_action::Resize { 200, 500 });
    window.wait(0);
    EXPECT_EQ(window.size(), (toolkit::Size { 400, 500 }));
    window.perform(runtime::window_action::Resize { 640, 480 });
    window.wait(0);
    EXPECT_EQ(window.size(), (toolkit::Size { 640, 480 }));
}

TEST(Window, IconsAndMaximizeFalseLeaveTheWindowAsItIs)
{
    auto settings = small_window();
    settings.icon = toolkit::Picture { 32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 200) };
    auto with_icon = toolkit::Window::open(settings);
    ASSERT_TRUE(with_icon) << with_icon.error().text();
    // Un-maximizing a normal window changes nothing.
    (*with_icon)->perform(runtime::window_action::Maximize { false });
    (*with_icon)->wait(0);
    EXPECT_EQ((*with_icon)->size(), (toolkit::Size { 320, 200 }));
    EXPECT_FALSE((*with_icon)->is_maximized());
    with_icon->reset();

    // Pixels that do not fill the stated size are no icon, and no reason to fail.
    settings.icon = toolkit::Picture { 32, 32, std::vector<std::uint8_t>(100, 200) };
    auto short_icon = toolkit::Window::open(settings);
    EXPECT_TRUE(short_icon) << short_icon.error().text();
}

TEST(Window, ScreenshotIsTopRowFirstAndOpaque)
{
    auto opened = toolkit::Window::open(small_window());
    ASSERT_TRUE(opened) << opened.error().text();
    auto& window = **opened;
    window.begin_frame();
    // A half-transparent red band across the top quarter, over a blue background.
    ImGui::GetForegroundDrawList()->AddRectFilled({ 0, 0 }, { 320, 50 }, IM_COL32(255, 0, 0, 128));
    auto shot = window.end_frame(toolkit::Color::rgb(0, 0, 1), true);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 320);
    ASSERT_EQ(shot->height, 200);
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4];
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };
    auto top = pixel(10, 10), bottom = pixel(10, 190);
    EXPECT_NEAR(top[0], 128, 3);
    EXPECT_NEAR(top[2], 127, 3);
    EXPECT_EQ(top[3], 255);
    EXPECT_EQ(bottom, (std::array<int, 4> { 0, 0, 255, 255 }));
}

TEST(Window, AFrameThatWouldDrawThePictureShownIsNotDrawn)
{
    auto opened = toolkit::Window::open(small_window());
    ASSERT_TRUE(opened) << opened.error().text();
    auto& window = **opened;
    window.wait(0); // the window's own first events
    auto frame = [&](ImU32 band, bool read_back = false) {
        window.begin_frame();
        ImGui::GetForegroundDrawList()->AddRectFilled({ 0, 0 }, { 320, 50 }, band);
        return window.end_frame(toolkit::black, read_back);
    };
    int before = swaps;
    frame(IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(swaps, before + 1) << "the first frame";
    frame(IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(swaps, before + 1) << "the same picture again";
    frame(IM_COL32(0, 0, 255, 255));
    EXPECT_EQ(swaps, before + 2) << "a change";

    // An exposed window is drawn again, as the system may have lost its picture.
    SDL_Event exposed {};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = window.id().value;
    SDL_PushEvent(&exposed);
    window.wait(0);
    frame(IM_COL32(0, 0, 255, 255));
    EXPECT_EQ(swaps, before + 3) << "after an expose";

    // A screenshot is always drawn, and shows the picture.
    auto shot = frame(IM_COL32(0, 0, 255, 255), true);
    EXPECT_EQ(swaps, before + 4) << "a screenshot";
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->rgba[2], 255);
}

TEST(Window, WakeFromAnotherThreadEndsTheWait)
{
    auto opened = toolkit::Window::open(small_window());
    ASSERT_TRUE(opened) << opened.error().text();
    std::thread waker([] { toolkit::Window::wake(); });
    waker.join();
    // Without the wake the wait would last ten seconds.
    auto pumped = (*opened)->wait(10'000);
    EXPECT_TRUE(pumped.woken);
}

TEST(Window, RefusesToOpenOffTheMainThread)
{
    std::optional<Result<std::unique_ptr<toolkit::Window>>> result;
    std::thread other([&] { result = toolkit::Window::open(small_window()); });
    other.join();
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_NE(result->error().text().find("main thread"), std::string::npos);
}

void push_key(SDL_Keycode key)
{
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = KMOD_LSHIFT;
    SDL_PushEvent(&event);
}

TEST(Window, KeysAreCapturedWhileATextInputHasFocus)
{
    auto opened = toolkit::Window::open(small_window());
    ASSERT_TRUE(opened) << opened.error().text();
    auto& window = **opened;
    auto frame = [&](bool with_input, bool focus = false) {
        window.begin_frame();
        ImGui::SetNextWindowPos({ 0, 0 });
        ImGui::Begin("keys");
        static char buffer[32] = "";
        if (with_input) {
            if (focus)
                ImGui::SetKeyboardFocusHere();
            ImGui::InputText("##name", buffer, sizeof buffer);
        }
        ImGui::End();
        window.end_frame(toolkit::black, false);
    };
    auto pressed = [&](SDL_Keycode key) {
        push_key(key);
        auto pumped = window.wait(0);
        EXPECT_EQ(pumped.inputs.size(), 1u);
        return pumped.inputs.empty() ? toolkit::Input {} : pumped.inputs.front();
    };

    frame(false);
    auto free_key = pressed(SDLK_LEFT);
    EXPECT_FALSE(free_key.captured);
    auto* key = std::get_if<runtime::event::KeyPressed>(&free_key.event);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->key, runtime::Key::ArrowLeft);
    EXPECT_EQ(key->text_name, "Left");
    EXPECT_TRUE(key->modifiers.shift);

    frame(true, true);
    frame(true);
    frame(true);
    EXPECT_TRUE(pressed(SDLK_LEFT).captured);

    frame(false);
    frame(false);
    EXPECT_FALSE(pressed(SDLK_RIGHT).captured);
}

}
