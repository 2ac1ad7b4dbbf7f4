// Colour emoji and the one gate every displayed text passes through on its way to ImGui.
//
// ImGui here holds 16-bit characters and cannot draw colour bitmap fonts, so each emoji the
// program's texts use becomes a custom glyph of the font atlas. Emoji above U+FFFF get a code
// point of the Private Use Area: U+1F000 + n is drawn as U+E000 + n. The mapping is fixed, so the
// gate needs no table and gives the same bytes in every process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

static_assert(
    sizeof(ImWchar) == 2, "the prebuilt ImGui uses 16-bit ImWchar; never define IMGUI_USE_WCHAR32");

namespace toolkit {

// The text as ImGui must see it: emoji above U+FFFF become their atlas code points, emoji
// selectors, joiners and the bidirectional isolation marks (U+2066..U+2069) vanish, any other
// character above U+FFFF becomes U+FFFD, and so does a private-use character that would pass for
// an emoji.
std::string display_text(std::string_view utf8);
// True when display_text(utf8) is utf8 itself (plain ASCII), so the text needs no copy.
bool displays_as_is(std::string_view utf8);

// The code point an emoji is drawn with in the atlas, or nothing when it is not an emoji we draw.
std::optional<ImWchar> emoji_glyph_code(char32_t emoji);

// Every emoji that occurs in the texts, sorted and unique. Characters above U+FFFF in the emoji
// planes count, and so do the BMP characters that show as emoji by default (⏳ ✅ ⭐ ...) or are
// followed by the emoji selector U+FE0F (⚙️).
std::vector<char32_t> emoji_in(const std::vector<std::string>& texts);
std::vector<char32_t> emoji_in(std::string_view text);

// A straight-alpha RGBA picture of one emoji.
struct EmojiBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads Noto Color Emoji through FreeType at its one bitmap strike.
class EmojiFont {
public:
    EmojiFont();
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    // False when the font file is missing or unreadable; emoji then draw as nothing.
    bool is_open() const;
    // The strike's width over its height (136/128 for Noto Color Emoji); 1 when closed.
    float aspect() const;
    std::optional<EmojiBitmap> render(char32_t emoji) const;

private:
    struct Impl;
    Impl* m_impl;
};

// Area-averages a picture down (or samples it up) to width × height.
EmojiBitmap scale_bitmap(const EmojiBitmap&, int width, int height);

}
