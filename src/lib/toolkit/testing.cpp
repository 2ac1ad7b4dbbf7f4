/*
 * Runs surfaces through ImGui without a window, so that tests can feed input and look at what
 * comes out. The setters write straight into the harness's own ImGui input, and frame() then runs
 * one ImGui frame, returns what the surface emitted and records the vertex count. Buttons, keys
 * and modifiers hold until set again, while wheel steps and text gather until a frame uses them.
 * The setters and frame() make the harness's context current only while they run, so several
 * harnesses can live side by side. They share one font atlas, or each use ImGui's built-in font
 * when it cannot be made.
 */
#include "toolkit/testing.h"

#include <imgui.h>
#include <mutex>
#include "toolkit/fonts.h"
#include "toolkit/images.h"
#include "toolkit/window.h"

namespace toolkit::testing {
namespace {

    // Every harness of a test program shares one atlas, which grows with what their texts need.
    Fonts* shared_fonts()
    {
        static std::unique_ptr<Fonts> fonts;
        static std::once_flag once;
        // Runs once for the program: if the fonts cannot be created the pointer stays null, later
        // calls do not try again, and each harness takes its fallback.
        std::call_once(once, [] {
            // The window's sizes, so that texts measure as they do in the program's window.
            FontOptions options;
            if (auto made = Fonts::create(std::move(options)))
                fonts = std::move(*made);
        });
        return fonts.get();
    }

}

struct Headless::Impl {
    ImGuiContext* context = nullptr;
    ImFontAtlas own_atlas; // when DejaVu is missing: ImGui's built-in font
    Images images { TextureMode::Headless };
    std::unique_ptr<LoadedResources> loaded;
    DefaultResources fallback;

    // The loaded resources exist only when the shared fonts do; the constructor decides this once.
    Resources& resources() { return loaded ? static_cast<Resources&>(*loaded) : fallback; }
};

Headless::Headless(Size window)
    : m_impl(std::make_unique<Impl>())
    , m_size(window)
{
    Fonts* fonts = shared_fonts();
    ImFontAtlas* atlas = fonts ? fonts->atlas() : &m_impl->own_atlas;
    if (!fonts) {
        m_impl->own_atlas.AddFontDefault();
        unsigned char* pixels;
        int w, h;
        // Called for its side effect: asking for the pixels builds the atlas, which ImGui needs
        // before its first frame. The pixels themselves are not used.
        m_impl->own_atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    } else {
        m_impl->loaded = std::make_unique<LoadedResources>(*fonts, m_impl->images);
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // A context given an atlas does not own it, so destroying one harness leaves the shared atlas
    // to the others.
    m_impl->context = ImGui::CreateContext(atlas);
    ImGui::SetCurrentContext(m_impl->context);
    ImGuiIO& io = ImGui::GetIO();
    // Without file names ImGui neither reads nor writes its settings or log, so no run affects the
    // next.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = { window.width, window.height };
    io.DeltaTime = 1.f / 60;
    if (fonts)
        io.FontDefault = fonts->default_font();
    // Each key maps to its own number, so ImGuiKey values index KeysDown directly.
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
        io.KeyMap[key] = key;
    if (previous)
        ImGui::SetCurrentContext(previous);
}

Headless::~Headless()
{
    // The context must not stay current once it is destroyed.
    if (ImGui::GetCurrentContext() == m_impl->context)
        ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(m_impl->context);
}

void Headless::resize(Size size)
{
    m_size = size;
}

Resources& Headless::resources()
{
    return m_impl->resources();
}

namespace {
    // Makes a context current for one scope and puts the previous one back on every way out.
    struct Current {
        ImGuiContext* previous;
        explicit Current(ImGuiContext* context)
            : previous(ImGui::GetCurrentContext())
        {
            ImGui::SetCurrentContext(context);
        }
        ~Current() { ImGui::SetCurrentContext(previous); }
    };
}

void Headless::set_mouse(Point p)
{
    m_mouse = p;
    Current current(m_impl->context);
    ImGui::GetIO().MousePos = { p.x, p.y };
}

void Headless::set_button(int button, bool down)
{
    Current current(m_impl->context);
    ImGui::GetIO().MouseDown[button] = down;
}

void Headless::set_key(ImGuiKey key, bool down)
{
    Current current(m_impl->context);
    ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[key]] = down;
}

void Headless::set_modifiers(bool ctrl, bool shift)
{
    Current current(m_impl->context);
    ImGui::GetIO().KeyCtrl = ctrl;
    ImGui::GetIO().KeyShift = shift;
}

void Headless::add_text(std::string_view utf8)
{
    Current current(m_impl->context);
    // A string_view need not end in a zero, which the C string call below relies on.
    std::string copy(utf8);
    ImGui::GetIO().AddInputCharactersUTF8(copy.c_str());
}

void Headless::add_wheel(float vertical, float horizontal)
{
    Current current(m_impl->context);
    // Steps add up until the next frame: 1 and then 2 scroll by 3.
    ImGui::GetIO().MouseWheel += vertical;
    ImGui::GetIO().MouseWheelH += horizontal;
}

std::vector<Emitted> Headless::frame(Surface& surface, const Theme& theme)
{
    Current current(m_impl->context);
    ImGuiIO& io = ImGui::GetIO();
    // As the window does: the layout tells the fonts what the texts need before the frame.
    if (Fonts* fonts = m_impl->loaded ? shared_fonts() : nullptr) {
        surface.prepare(m_impl->resources(), m_size);
        // This must come before NewFrame, as ImGui locks the atlas during a frame. Rebuilt fonts
        // can change how texts measure, so the layout just made is dropped.
        if (fonts->is_stale() && fonts->rebuild())
            surface.invalidate();
        // Another harness may have grown the shared atlas since this one's last frame.
        io.Fonts = fonts->atlas();
        io.FontDefault = fonts->default_font();
    }
    io.DisplaySize = { m_size.width, m_size.height };
    // Time moves by a fixed step and not by the clock: 30 calls are always half a second to ImGui.
    io.DeltaTime = 1.f / 60;
    ImGui::NewFrame();
    std::vector<Emitted> emitted = surface.frame(theme, m_impl->resources());
    ImGui::Render();
    // The draw data is there only after Render, so the count is taken here for the frame just
    // drawn.
    m_vertices = ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : 0;
    return emitted;
}

}
