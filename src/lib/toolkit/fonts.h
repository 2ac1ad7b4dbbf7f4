// The font atlas: DejaVu Sans (regular, bold) and DejaVu Sans Mono, the Chinese characters of
// the texts shown merged from Noto Sans CJK SC, the emoji of those texts as colour glyphs, and font
// families registered from bytes (the diagram font).
//
// The atlas holds what the texts on screen need and grows with them: need(face, size, text)
// records a text's characters and its face at its size, and the next rebuild() bakes them. Latin
// with its extensions, punctuation, arrows, shapes and the chess symbols are always there; the
// Chinese font is read, and each emoji painted, only once a text asks for it.
//
// Every text handed to ImGui, to draw or to measure, must first pass through display_text()
// (toolkit/emoji.h): emoji above U+FFFF exist in the atlas only under their private-use code
// points, and the isolation marks of translated texts would otherwise draw as boxes.
//
// Sizes: a face is baked at the sizes of FontOptions::sizes (12, 14, 16, 18, 20, 24, 28, 32 px by
// default; registered families also at 48, 64 and 96 px, as boards draw their letters large)
// that texts ask for. font(face, size) answers with the smallest of those sizes at least `size`
// (the largest one above them all), and the caller draws and measures it at the exact size:
// ImDrawList::AddText(font, size, ...) and ImFont::CalcTextSizeA(size, ...) scale the glyphs. A
// size not yet baked is recorded, and until the rebuild the nearest baked one stands in.
//
// The atlas is built in memory with no GPU, so view tests can use it headless; the window
// uploads the same pixels as its font texture. Needs and fonts registered while the program runs
// make the atlas stale: rebuild() makes a new one. ImFont pointers stay valid until the rebuild
// after next, so hold them for a frame, never across frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "base/result.h"
#include "toolkit/emoji.h"
#include "toolkit/resources.h"

namespace toolkit {

// Families: family_sans ("Sans", drawn with DejaVu Sans; "DejaVu Sans" and "" name it too),
// family_mono ("Monospace", DejaVu Sans Mono; also "DejaVu Sans Mono"), and registered ones.
// Registered families have one weight; bold asks of them give their one face.
inline const std::string sans_family = "DejaVu Sans";
inline const std::string mono_family = "DejaVu Sans Mono";

// A TrueType or OpenType font handed over as bytes, known by its family name from then on.
struct FontBytes {
    std::string family;
    std::vector<std::uint8_t> data;
};

struct FontOptions {
    // Texts whose characters the atlas holds from its first build on; the texts a window shows
    // ask for theirs through need().
    std::vector<std::string> texts;
    std::vector<float> sizes { 12, 14, 16, 18, 20, 24, 28, 32 };
    std::vector<FontBytes> registered;
    // The size of ImGui's own default font (widgets that are not given a font use it).
    float default_size = 16;
};

// The file of an installed family: fontconfig first, then Debian's known paths. The index is
// the face inside a collection (.ttc).
struct FontFile {
    std::filesystem::path path;
    int index = 0;
};
std::optional<FontFile> font_file(std::string_view family, bool bold);

// Registers a family from its bytes, from any thread. Every Fonts object, and so the running
// window, takes it in at its next rebuild (the window checks before each frame). Bytes that
// FreeType cannot open are refused here, so they never spoil an atlas.
Result<void> register_font(std::string family, std::vector<std::uint8_t> data);

class Fonts {
public:
    // Builds the atlas in memory: the default font and the characters of FontOptions::texts.
    // Fails when DejaVu Sans cannot be found or a font fails to load; a missing CJK or emoji font
    // only leaves those characters out.
    static Result<std::unique_ptr<Fonts>> create(FontOptions);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    ImFontAtlas* atlas() const;
    // Never null: an unknown family falls back to DejaVu Sans of the same weight. A size the face
    // is not baked at yet is recorded for the next rebuild (the atlas turns stale).
    ImFont* font(const FontFace&, float size) const;
    // Records what drawing `utf8` with `face` at `size` takes: the face at that size, the
    // characters and the emoji. True when the atlas lacks some of it and is now stale.
    bool need(const FontFace&, float size, std::string_view utf8);
    ImFont* default_font() const;
    // The size a face was baked at that font(face, size) answers with.
    float baked_size(const FontFace&, float size) const;

    // True when fonts were registered (register_font or add) or texts need more than the atlas
    // holds since the last build.
    bool is_stale() const;
    Result<void> add(FontBytes);
    // Builds a new atlas with every registered family and everything needed so far. The caller
    // points io.Fonts at atlas() and uploads the texture again.
    Result<void> rebuild();

    // The bytes of the atlas's texture (RGBA) and the milliseconds its last build took.
    std::size_t texture_bytes() const;
    double last_build_ms() const;

    // What the atlas holds of the merged fonts, sorted: the Chinese characters taken from Noto
    // Sans CJK SC and the emoji.
    const std::vector<char32_t>& cjk_characters() const;
    const std::vector<char32_t>& emoji() const;
    bool has_family(std::string_view family) const;

private:
    Fonts();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
