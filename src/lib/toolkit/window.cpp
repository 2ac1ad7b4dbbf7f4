/*
 * Runs a single native window: SDL supplies the window and its events, OpenGL the drawing, and
 * ImGui the frame in between. After open() succeeds, a loop calls wait() to collect input,
 * begin_frame(), its own ImGui drawing, and then end_frame(), which skips the drawing when the
 * picture has not changed. Other threads reach that loop through wake(). Three process-wide
 * atomics hold the wake event's type, whether a wake is queued and whether a window exists; the
 * rest of the state lives in Impl, whose destructor undoes whatever open() got done.
 */
#include "toolkit/window.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "toolkit/gl_texture.h"

namespace toolkit {
namespace {

    // The user event that wake() pushes; registered once per process.
    std::atomic<std::uint32_t> wake_event { 0 };
    // Set by wake() and cleared when wait() takes the event out, so many wakes in a row put a
    // single event in the queue.
    std::atomic<bool> wake_pending { false };
    // ImGui's SDL and OpenGL backends hold one window each; a second would take them over.
    std::atomic<bool> window_open { false };

    // On Linux the main thread is the one whose thread ID equals the process ID. On other
    // platforms there is no check and the answer is true.
    bool on_main_thread()
    {
#if defined(__linux__)
        return syscall(SYS_gettid) == getpid();
#else
        return true;
#endif
    }

    // Keys without a case here, letters and digits included, become Other; for those the SDL key
    // name sent along with KeyPressed tells which key it was. Both Enter keys map to the same
    // value.
    runtime::Key key_of(SDL_Keycode code)
    {
        using runtime::Key;
        switch (code) {
        case SDLK_LEFT:
            return Key::ArrowLeft;
        case SDLK_RIGHT:
            return Key::ArrowRight;
        case SDLK_UP:
            return Key::ArrowUp;
        case SDLK_DOWN:
            return Key::ArrowDown;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        case SDLK_F5:
            return Key::F5;
        case SDLK_F6:
            return Key::F6;
        case SDLK_F7:
            return Key::F7;
        case SDLK_F8:
            return Key::F8;
        case SDLK_F9:
            return Key::F9;
        case SDLK_F10:
            return Key::F10;
        case SDLK_F11:
            return Key::F11;
        case SDLK_F12:
            return Key::F12;
        default:
            return Key::Other;
        }
    }

    // SDL's masks cover the left and the right key together, so either one sets the flag.
    runtime::Modifiers modifiers_of(Uint16 mod)
    {
        return { (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
            (mod & KMOD_GUI) != 0 };
    }

    runtime::event::Button button_of(Uint8 button)
    {
        using runtime::event::Button;
        switch (button) {
        case SDL_BUTTON_LEFT:
            return Button::Left;
        case SDL_BUTTON_RIGHT:
            return Button::Right;
        case SDL_BUTTON_MIDDLE:
            return Button::Middle;
        default:
            return Button::Other;
        }
    }

    // Gives an empty result for events the program has no counterpart for. Only window events are
    // matched against window_id; keys, pointer and wheel pass whatever window they name. Positions
    // and sizes are in window coordinates, which on a high-DPI display are not pixels.
    std::optional<runtime::Event> translate(const SDL_Event& e, std::uint32_t window_id)
    {
        namespace ev = runtime::event;
        switch (e.type) {
        case SDL_QUIT: // a signal or the session ending: the same path as the close button
            return ev::CloseRequested {};
        case SDL_WINDOWEVENT:
            if (e.window.windowID != window_id)
                return std::nullopt;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                return ev::CloseRequested {};
            // SDL sends this for size changes made by the user and for those made through
            // SDL_SetWindowSize, so one case covers both.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                return ev::Resized { static_cast<float>(e.window.data1),
                    static_cast<float>(e.window.data2) };
            case SDL_WINDOWEVENT_MOVED:
                return ev::Moved { e.window.data1, e.window.data2 };
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                return ev::Focused {};
            case SDL_WINDOWEVENT_FOCUS_LOST:
                return ev::Unfocused {};
            default:
                return std::nullopt;
            }
        case SDL_KEYDOWN:
            return ev::KeyPressed { key_of(e.key.keysym.sym), SDL_GetKeyName(e.key.keysym.sym),
                modifiers_of(e.key.keysym.mod) };
        case SDL_KEYUP:
            return ev::KeyReleased { key_of(e.key.keysym.sym), modifiers_of(e.key.keysym.mod) };
        case SDL_MOUSEMOTION:
            return ev::PointerMoved { static_cast<float>(e.motion.x),
                static_cast<float>(e.motion.y) };
        case SDL_MOUSEBUTTONDOWN:
            return ev::ButtonPressed { button_of(e.button.button) };
        case SDL_MOUSEBUTTONUP:
            return ev::ButtonReleased { button_of(e.button.button) };
        case SDL_MOUSEWHEEL: {
            // With flipped ("natural") scrolling SDL reports the steps negated; the sign turns
            // them back, so one direction has one meaning. The precise values keep the fractions a
            // touchpad sends.
            float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            return ev::WheelScrolled { sign * e.wheel.preciseX, sign * e.wheel.preciseY };
        }
        default:
            return std::nullopt;
        }
    }

}

namespace {
    // Copies raw memory for a bytewise comparison, so T must have no padding: padding bytes could
    // differ between two equal values. A count of zero adds nothing.
    template <typename T>
    void append_bytes(std::vector<char>& out, const T* data, std::size_t count)
    {
        const char* bytes = reinterpret_cast<const char*>(data);
        out.insert(out.end(), bytes, bytes + count * sizeof(T));
    }

    // Everything the renderer draws a frame from: the background, the size, and each list's
    // commands (clip, texture, ranges), vertices and indices. Empty when a command calls back
    // into drawing code of its own, whose picture the draw data does not tell.
    std::vector<char> draw_data_bytes(
        const ImDrawData& data, Color background, int width, int height)
    {
        std::vector<char> out;
        // These nine floats go in first, so a finished result has bytes even when there are no
        // draw lists. An empty result can therefore only mean a callback.
        float header[] = { background.r, background.g, background.b, float(width), float(height),
            data.DisplayPos.x, data.DisplayPos.y, data.FramebufferScale.x,
            data.FramebufferScale.y };
        append_bytes(out, header, std::size(header));
        for (int i = 0; i < data.CmdListsCount; ++i) {
            const ImDrawList& list = *data.CmdLists[i];
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                // ImDrawCallback_ResetRenderState is a marker that the renderer handles itself,
                // not foreign drawing code. It is let through and recorded as the 1 in ranges.
                if (cmd.UserCallback && cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    return {};
                // A texture is compared by its ID, not by its pixels. When the font atlas is
                // uploaded anew, begin_frame() sets must_show, so that frame is drawn even if the
                // ID comes out the same.
                const void* texture = cmd.TextureId;
                unsigned int ranges[]
                    = { cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount, cmd.UserCallback ? 1u : 0u };
                append_bytes(out, &cmd.ClipRect, 1);
                append_bytes(out, &texture, 1);
                append_bytes(out, ranges, std::size(ranges));
            }
            append_bytes(out, list.VtxBuffer.Data, std::size_t(list.VtxBuffer.Size));
            append_bytes(out, list.IdxBuffer.Data, std::size_t(list.IdxBuffer.Size));
        }
        return out;
    }
}

// Handles start null and flags false, and each is set only once its step in open() has succeeded.
// That is how the destructor knows how far a failed open() came. The unique_ptr members are
// destroyed in reverse order, so resources goes before the fonts and images it was built on.
struct Window::Impl {
    bool sdl_started = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ImGuiContext* imgui = nullptr;
    bool sdl_backend = false;
    bool gl_backend = false;
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<Images> images;
    std::unique_ptr<LoadedResources> resources;
    bool closed = false;
    // True only for the Impl that claimed window_open, so no other one can release the claim.
    bool owns_slot = false;
    // The draw data of the picture on screen, and whether the next frame must be shown even
    // when its draw data is the same (the window was exposed, resized, or the atlas changed).
    std::vector<char> shown;
    bool must_show = true;

    // Takes things down in the reverse order of open(). Textures and the OpenGL backend go while
    // the GL context still exists, both backends before the ImGui context, and the GL context
    // before its window. The fonts are members and outlive this body, so the atlas is still there
    // when the ImGui context is destroyed.
    ~Impl()
    {
        if (images)
            images->clear();
        if (gl_backend)
            ImGui_ImplOpenGL3_Shutdown();
        if (sdl_backend)
            ImGui_ImplSDL2_Shutdown();
        if (imgui)
            ImGui::DestroyContext(imgui);
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        // SDL counts its subsystem starts; this gives back only the one open() made, and other
        // users of SDL in the process keep theirs.
        if (sdl_started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // Released last, so a new open() cannot start while this window is still being taken down.
        if (owns_slot)
            window_open = false;
    }
};

Window::Window()
    : m_impl(std::make_unique<Impl>())
{
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

// From the point where the Window object exists, an early return destroys it, and its Impl undoes
// the steps taken so far. Failure paths therefore need no cleanup of their own, as long as each
// step records its success at once.
Result<std::unique_ptr<Window>> Window::open(WindowSettings settings)
{
    if (!on_main_thread())
        return fail("the window must be opened on the main thread");
    // The exchange tests and claims in one step, so two callers cannot both pass. The refused
    // caller returns before it has an Impl, which leaves the open window's claim alone.
    if (window_open.exchange(true))
        return fail("a window is open already; the toolkit shows one at a time");
    std::unique_ptr<Window> window(new Window);
    Impl& impl = *window->m_impl;
    impl.owns_slot = true;

    // The program decides when the window closes, also when it is the last one.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that brings the window to the front also counts as a click on what lies under it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("cannot start the video system: ") + SDL_GetError());
    impl.sdl_started = true;
    // A wake pushed for an earlier window died with its event queue.
    wake_pending = false;
    // SDL hands out user event types from SDL_USEREVENT upwards, so 0 can stand for "not
    // registered". Later windows use the same type again.
    if (wake_event.load() == 0) {
        Uint32 registered = SDL_RegisterEvents(1);
        if (registered == static_cast<Uint32>(-1))
            return fail("cannot register the wake-up event");
        wake_event = registered;
    }

    // 1. Window and OpenGL 3.3 core context (3.0 where 3.3 is refused).
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Framebuffer attributes must be set before the window is created, because SDL chooses the
    // pixel format then. Flat drawing needs no depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The shader version has to fit the context that is actually created, so the 3.0 fallback
    // below replaces it.
    const char* glsl = "#version 330 core";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI
        | (settings.resizable ? SDL_WINDOW_RESIZABLE : 0);
    // Rounds to whole units and keeps at least 1: a width of 0.3 rounds to 0 and becomes 1.
    int width = std::max(1, static_cast<int>(std::lround(settings.size.width)));
    int height = std::max(1, static_cast<int>(std::lround(settings.size.height)));
    impl.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
        SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!impl.window)
        return fail(std::string("cannot create the window: ") + SDL_GetError());
    // A minimum below 1 in either direction means no minimum at all, also for the other direction.
    if (settings.min_size.width >= 1 && settings.min_size.height >= 1)
        SDL_SetWindowMinimumSize(impl.window,
            static_cast<int>(std::lround(settings.min_size.width)),
            static_cast<int>(std::lround(settings.min_size.height)));
    impl.context = SDL_GL_CreateContext(impl.window);
    if (!impl.context) {
        glsl = "#version 130";
        // Profiles came with OpenGL 3.2, so a request for 3.0 has to drop the core profile asked
        // for above.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        impl.context = SDL_GL_CreateContext(impl.window);
    }
    if (!impl.context)
        return fail(std::string("cannot create the OpenGL context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(impl.window, impl.context);
    // Not every driver has swap control; the loop paces itself either way.
    SDL_GL_SetSwapInterval(1);

    // SDL reads the pixels straight from this buffer, so its length must match exactly: 32 by 32
    // needs 4096 bytes. The cast comes first so that the product is computed in size_t and not in
    // int. An icon that does not fit is left out, and the window opens without it.
    if (settings.icon && settings.icon->width > 0 && settings.icon->height > 0
        && settings.icon->rgba.size()
            == static_cast<std::size_t>(settings.icon->width) * settings.icon->height * 4) {
        SDL_Surface* icon
            = SDL_CreateRGBSurfaceWithFormatFrom(settings.icon->rgba.data(), settings.icon->width,
                settings.icon->height, 32, settings.icon->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            // SDL keeps its own copy of the icon, so the surface can go now and the pixel buffer
            // need not outlive this call.
            SDL_SetWindowIcon(impl.window, icon);
            SDL_FreeSurface(icon);
        }
    }

    // 2. Fonts, then ImGui on them.
    auto fonts = Fonts::create(std::move(settings.fonts));
    if (!fonts)
        return tl::unexpected(fonts.error());
    impl.fonts = std::move(*fonts);
    impl.images = std::make_unique<Images>(TextureMode::Gl);
    impl.resources = std::make_unique<LoadedResources>(*impl.fonts, *impl.images);
    IMGUI_CHECKVERSION();
    // A context given an atlas from outside does not own it; impl.fonts does and must outlive the
    // context.
    impl.imgui = ImGui::CreateContext(impl.fonts->atlas());
    ImGui::SetCurrentContext(impl.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini in the working directory
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    if (!ImGui_ImplSDL2_InitForOpenGL(impl.window, impl.context))
        return fail("the graphics back end failed to start (SDL)");
    impl.sdl_backend = true;
    if (!ImGui_ImplOpenGL3_Init(glsl))
        return fail("the graphics back end failed to start (OpenGL)");
    impl.gl_backend = true;
    // ImGui would otherwise create these in the first frame. Doing it here lets a shader failure
    // come back as an error from open().
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects())
        return fail("the graphics back end failed to start (shaders)");
    return window;
}

// May be called from any thread: it touches only atomics and SDL_PushEvent, which SDL allows from
// other threads. Before the first window has registered the event type it does nothing.
void Window::wake()
{
    std::uint32_t type = wake_event.load();
    if (type == 0 || wake_pending.exchange(true))
        return;
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    // If the event did not get into the queue, the flag has to be cleared again; otherwise wait()
    // would have nothing to clear it with and later wakes would be dropped.
    if (SDL_PushEvent(&event) != 1)
        wake_pending = false;
}

// Blocks for the first event only, for up to timeout_ms, and then empties the queue without
// waiting, so a burst of input comes back as one batch. With a timeout of zero or less it only
// polls. An empty result means the time ran out.
Window::Pumped Window::wait(int timeout_ms)
{
    Pumped pumped;
    std::uint32_t id = SDL_GetWindowID(m_impl->window);
    // ImGui updates this when a frame starts, so it tells whether a text field wanted input as of
    // the latest frame. The one value holds for the whole batch.
    bool typing = ImGui::GetIO().WantTextInput;
    SDL_Event event;
    bool got = timeout_ms > 0 ? SDL_WaitEventTimeout(&event, timeout_ms) == 1
                              : SDL_PollEvent(&event) == 1;
    while (got) {
        if (event.type == wake_event.load()) {
            // Cleared before the caller gets to the work it was woken for. A wake() that comes
            // during that work then queues a new event instead of getting lost.
            wake_pending = false;
            pumped.woken = true;
        } else {
            // Counts events that translate() drops as well, since ImGui is given those too and may
            // react to them.
            pumped.activity = true;
            if (event.type == SDL_WINDOWEVENT)
                m_impl->must_show = true;
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (auto translated = translate(event, id)) {
                // Only key events carry the typing mark; pointer and window events go out with
                // false even while a text field is active.
                bool is_key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
                pumped.inputs.push_back({ std::move(*translated), is_key && typing });
            }
        }
        got = SDL_PollEvent(&event) == 1;
    }
    return pumped;
}

// Returns true only when this call put a new font atlas in place. The swap has to come before
// ImGui::NewFrame(), because ImGui locks the atlas for the length of a frame.
bool Window::begin_frame()
{
    Impl& impl = *m_impl;
    bool fonts_changed = false;
    if (impl.fonts->is_stale()) {
        // A failed rebuild keeps the atlas that works.
        if (auto rebuilt = impl.fonts->rebuild(); rebuilt) {
            // The new texture is built from io.Fonts, so the pointer must be set before the
            // upload.
            ImGui::GetIO().Fonts = impl.fonts->atlas();
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
            fonts_changed = true;
            impl.must_show = true;
        }
    }
    // The backends go first: the SDL one fills in display size, elapsed time and pointer state,
    // which ImGui::NewFrame() then reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    return fonts_changed;
}

// With read_back the frame is drawn even if nothing changed, and a screenshot comes back. Without
// it the result is empty whether the frame was drawn or skipped, so it does not tell the two
// apart.
std::optional<runtime::Screenshot> Window::end_frame(Color background, bool read_back)
{
    ImGui::Render();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &width, &height);
    // A frame that would draw what the window shows already is not drawn: the rasterizing and
    // the swap are most of a frame's cost, and a settled window then costs next to nothing.
    std::vector<char> picture = draw_data_bytes(*ImGui::GetDrawData(), background, width, height);
    // An empty picture means a callback whose drawing cannot be compared, so such a frame counts
    // as changed each time.
    bool unchanged = !picture.empty() && picture == m_impl->shown;
    m_impl->shown = std::move(picture);
    if (unchanged && !m_impl->must_show && !read_back)
        return std::nullopt;
    m_impl->must_show = false;
    glViewport(0, 0, width, height);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    std::optional<runtime::Screenshot> shot;
    // Read before the swap, since the back buffer's contents are undefined after it.
    if (read_back) {
        int logical_width = 0, logical_height = 0;
        SDL_GetWindowSize(m_impl->window, &logical_width, &logical_height);
        // Pixels per window unit: a drawable 2020 wide for a window 1010 wide gives 2. A window
        // reported with no width gets 1 instead of a division by zero.
        float scale = logical_width > 0 ? static_cast<float>(width) / logical_width : 1.0f;
        shot = runtime::Screenshot { width, height, gl::read_pixels(width, height), scale };
    }
    SDL_GL_SwapWindow(m_impl->window);
    return shot;
}

// The two queries answer with a value. The other actions, including kinds without a branch here,
// answer with monostate.
runtime::WindowReply Window::perform(const runtime::WindowAction& action)
{
    namespace wa = runtime::window_action;
    SDL_Window* window = m_impl->window;
    return std::visit(
        [&](const auto& a) -> runtime::WindowReply {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, wa::Close>) {
                // Closing hides the window and sets the flag that is_closed() reports. The SDL
                // window itself lives until the Window is destroyed, so calls made in between
                // still have a valid handle.
                m_impl->closed = true;
                SDL_HideWindow(window);
                return std::monostate {};
            } else if constexpr (std::is_same_v<A, wa::Maximize>) {
                if (a.maximized)
                    SDL_MaximizeWindow(window);
                else if (is_maximized())
                    SDL_RestoreWindow(window); // a normal window stays as it is
                return std::monostate {};
            } else if constexpr (std::is_same_v<A, wa::Resize>) {
                // A size below 1 is ignored here, where open() would raise it to 1.
                if (a.width >= 1 && a.height >= 1)
                    SDL_SetWindowSize(window, static_cast<int>(std::lround(a.width)),
                        static_cast<int>(std::lround(a.height)));
                return std::monostate {};
            } else if constexpr (std::is_same_v<A, wa::QueryId>) {
                return id();
            } else if constexpr (std::is_same_v<A, wa::QueryMaximized>) {
                return is_maximized();
            } else {
                return std::monostate {};
            }
        },
        action);
}

bool Window::is_closed() const
{
    return m_impl->closed;
}

// In window coordinates, the same units as pointer events, not the pixels end_frame() draws in.
Size Window::size() const
{
    int width = 0, height = 0;
    SDL_GetWindowSize(m_impl->window, &width, &height);
    return { static_cast<float>(width), static_cast<float>(height) };
}

runtime::WindowId Window::id() const
{
    return { SDL_GetWindowID(m_impl->window) };
}

// Asks SDL each time instead of remembering what perform() did, so maximizing from the title bar
// or desktop shows up too.
bool Window::is_maximized() const
{
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool Window::is_minimized() const
{
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_MINIMIZED) != 0;
}

Fonts& Window::fonts()
{
    return *m_impl->fonts;
}

Images& Window::images()
{
    return *m_impl->images;
}

// Built in open() on this window's own fonts and images, so the reference must not be used after
// the window is gone.
Resources& Window::resources()
{
    return *m_impl->resources;
}

}
