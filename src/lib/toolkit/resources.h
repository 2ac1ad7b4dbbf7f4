// What the toolkit needs from its host to draw: fonts and image textures. The window layer
// implements it over its font atlas and texture cache; tests use the headless default.
#pragma once

#include <imgui.h>
#include <string>
#include <string_view>

// The system's ImGui library is built with 16-bit characters; a wider ImWchar compiles but
// corrupts the library's structures.
static_assert(sizeof(ImWchar) == 2, "ImGui must be used with 16-bit ImWchar");

namespace toolkit {

inline constexpr std::string_view family_sans = "Sans";
inline constexpr std::string_view family_mono = "Monospace";

struct FontFace {
    // family_sans, family_mono, or a family registered by the host (such as "Chess Alpha").
    std::string family = std::string(family_sans);
    bool bold = false;

    bool operator==(const FontFace&) const = default;
    static FontFace sans() { return {}; }
    static FontFace sans_bold() { return { std::string(family_sans), true }; }
    static FontFace mono() { return { std::string(family_mono), false }; }
    static FontFace named(std::string family) { return { std::move(family), false }; }
};

class Resources {
public:
    virtual ~Resources() = default;
    // The font to draw `face` at `size` pixels with; text is drawn and measured with this font
    // scaled to `size`. Never null: an unknown family falls back to the sans font.
    virtual ImFont* font(const FontFace& face, float size) = 0;
    // Tells the fonts that `utf8` will be drawn with `face` at `size`, so that their next build
    // holds its characters. Hosts whose fonts are fixed ignore it.
    virtual void need(const FontFace& face, float size, std::string_view utf8)
    {
        (void)face, (void)size, (void)utf8;
    }
    // The texture of the image file at `path` rendered at exactly width × height pixels, or
    // null when there is none (headless runs, unreadable files); null draws nothing.
    virtual ImTextureID image(const std::string& path, int width, int height) = 0;
};

// Draws every face with the current atlas's first font and has no images: enough for headless
// layout and interaction tests, and the fallback when a host offers nothing better.
class DefaultResources : public Resources {
public:
    ImFont* font(const FontFace& face, float size) override;
    ImTextureID image(const std::string& path, int width, int height) override;
};

}
