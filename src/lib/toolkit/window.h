// The one native window: SDL2 with an OpenGL 3 context, ImGui's SDL and OpenGL backends, the
// font atlas and the picture cache. It turns SDL's input into the runtime's window events and
// carries out window actions. Everything here belongs to the main thread, except wake().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "runtime/window.h"
#include "toolkit/fonts.h"
#include "toolkit/geometry.h"
#include "toolkit/images.h"
#include "toolkit/resources.h"

namespace toolkit {

struct WindowSettings {
    std::string title;
    Size size { 1024, 768 }; // logical pixels
    // The user cannot make the window smaller than this (logical pixels; 0 × 0: no limit). A
    // smaller `size` opens at the minimum.
    Size min_size { 0, 0 };
    std::optional<Picture> icon; // RGBA; none keeps the system's
    FontOptions fonts;
    bool resizable = true;
};

// Fonts and pictures as the element tree asks for them.
class LoadedResources : public Resources {
public:
    LoadedResources(Fonts& fonts, Images& images)
        : m_fonts(fonts)
        , m_images(images)
    {
    }
    ImFont* font(const FontFace& face, float size) override { return m_fonts.font(face, size); }
    void need(const FontFace& face, float size, std::string_view utf8) override
    {
        m_fonts.need(face, size, utf8);
    }
    ImTextureID image(const std::string& path, int width, int height) override
    {
        return m_images.image(path, width, height);
    }

private:
    Fonts& m_fonts;
    Images& m_images;
};

// One input event and whether a widget took it: a key press while a text input has focus is
// captured, and only listeners of every event see it.
struct Input {
    runtime::Event event;
    bool captured = false;
};

class Window {
public:
    // Fails (with a text fit to follow "Error: ") when SDL, the window, the OpenGL context or
    // the fonts cannot be set up, and when called off the main thread.
    static Result<std::unique_ptr<Window>> open(WindowSettings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Wakes a wait() from any thread. Several wakes before the wait returns count as one.
    static void wake();

    struct Pumped {
        std::vector<Input> inputs;
        bool woken = false; // wake() was called
        // Any event of the window system, also those with no runtime event (an exposed
        // window, text typed): the window may have to draw again.
        bool activity = false;
    };
    // Waits up to timeout_ms (0: just polls) for the first event, then takes all that are
    // queued. ImGui sees every event too.
    Pumped wait(int timeout_ms);

    // Between these two the caller issues its ImGui calls. A font registered since the last
    // frame is taken in first; then begin_frame answers true, as text measures change. With
    // read_back the frame's pixels are returned (top row first). A frame that would draw the
    // picture the window shows already is not drawn, unless the window had an event of its own
    // (exposed, resized, shown) or the atlas changed since.
    bool begin_frame();
    std::optional<runtime::Screenshot> end_frame(Color background, bool read_back);

    // Carries out an action. TakeScreenshot cannot be answered here: it needs a frame, so the
    // loop asks end_frame for the pixels; here it answers monostate.
    runtime::WindowReply perform(const runtime::WindowAction&);
    bool is_closed() const;

    Size size() const; // logical pixels
    runtime::WindowId id() const;
    bool is_maximized() const;
    // A minimised window draws its frames at 0 × 0.
    bool is_minimized() const;

    Fonts& fonts();
    Images& images();
    Resources& resources();

private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
