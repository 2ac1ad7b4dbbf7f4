/*
 * Prepares text containing emoji for a font atlas indexed by ImWchar and produces the colour
 * pictures for it. display_text rewrites a string into the codes the atlas is to hold, and
 * emoji_glyph_code gives the code of a single emoji; both shift the emoji plane by the same
 * constants, so they must change together. emoji_in collects the emoji of a text and has to see
 * the original string, because display_text drops the selectors it looks for. EmojiFont keeps one
 * FreeType face open and render copies a glyph out of it as straight RGBA, which scale_bitmap then
 * resizes without touching the font.
 */
#include "toolkit/emoji.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/utf8.h"
#include "toolkit/fonts.h"

namespace toolkit {
namespace {

    constexpr char32_t replacement = base::replacement_character;
    constexpr char32_t emoji_plane_first = 0x1F000;
    constexpr char32_t emoji_plane_last = 0x1FAFF;
    // The emoji plane is moved into the private use area, so that its codes fit in 16 bits:
    // U+1F600 becomes 0xE000 + 0x600 = 0xE600, and the last one lands on 0xEAFF.
    constexpr char32_t glyph_base = 0xE000;
    constexpr char32_t glyph_last = glyph_base + (emoji_plane_last - emoji_plane_first);
    constexpr char32_t emoji_selector = 0xFE0F;

    // Characters that never draw: variation selectors, the zero-width joiner and the
    // bidirectional isolates that translated texts wrap around placeables.
    bool is_invisible(char32_t c)
    {
        return c == 0xFE0E || c == emoji_selector || c == 0x200D || (c >= 0x2066 && c <= 0x2069);
    }

    // The BMP characters drawn as emoji without a selector: those whose default presentation
    // is emoji (Unicode's Emoji_Presentation), and a few that only the colour font has.
    constexpr std::pair<char32_t, char32_t> bmp_emoji[] = {
        { 0x231A, 0x231B },
        { 0x23E9, 0x23EC },
        { 0x23F0, 0x23F0 },
        { 0x23F1, 0x23F1 }, // the stopwatch: text by default, but no text font has it
        { 0x23F3, 0x23F3 },
        { 0x25FD, 0x25FE },
        { 0x2614, 0x2615 },
        { 0x2648, 0x2653 },
        { 0x267F, 0x267F },
        { 0x2693, 0x2693 },
        { 0x26A1, 0x26A1 },
        { 0x26AA, 0x26AB },
        { 0x26BD, 0x26BE },
        { 0x26C4, 0x26C5 },
        { 0x26CE, 0x26CE },
        { 0x26D4, 0x26D4 },
        { 0x26EA, 0x26EA },
        { 0x26F2, 0x26F3 },
        { 0x26F5, 0x26F5 },
        { 0x26FA, 0x26FA },
        { 0x26FD, 0x26FD },
        { 0x2705, 0x2705 },
        { 0x270A, 0x270B },
        { 0x2728, 0x2728 },
        { 0x274C, 0x274C },
        { 0x274E, 0x274E },
        { 0x2753, 0x2755 },
        { 0x2757, 0x2757 },
        { 0x2795, 0x2797 },
        { 0x27B0, 0x27B0 },
        { 0x27BF, 0x27BF },
        { 0x2B1B, 0x2B1C },
        { 0x2B50, 0x2B50 },
        { 0x2B55, 0x2B55 },
    };

    bool is_default_bmp_emoji(char32_t c)
    {
        return std::any_of(std::begin(bmp_emoji), std::end(bmp_emoji),
            [c](auto range) { return c >= range.first && c <= range.second; });
    }

    // Symbols that may take the emoji selector; digits, '#', '©' and the like stay text.
    bool may_take_selector(char32_t c)
    {
        return c >= 0x2000 && c <= 0xFFFF;
    }

}

std::optional<ImWchar> emoji_glyph_code(char32_t emoji)
{
    if (emoji >= emoji_plane_first && emoji <= emoji_plane_last)
        return static_cast<ImWchar>(glyph_base + (emoji - emoji_plane_first));
    // BMP emoji keep their own code point. No selector is visible here, so anything from U+2000 up
    // is accepted; telling text from emoji is left to emoji_in.
    if (emoji < 0x10000 && (is_default_bmp_emoji(emoji) || may_take_selector(emoji)))
        return static_cast<ImWchar>(emoji);
    return std::nullopt;
}

bool displays_as_is(std::string_view utf8)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII. An empty string counts as plain.
    return std::all_of(
        utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string display_text(std::string_view utf8)
{
    // Plain ASCII is by far the most common case and passes unchanged.
    if (displays_as_is(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : base::decode_utf8(utf8)) {
        if (is_invisible(c))
            continue;
        // The order of the two tests matters: a shifted emoji lies in the very range the second
        // one rejects. That second test keeps a private use character already in the input from
        // showing up as some emoji, and replaces what does not fit in 16 bits.
        if (c >= emoji_plane_first && c <= emoji_plane_last)
            c = glyph_base + (c - emoji_plane_first);
        else if (c > 0xFFFF || (c >= glyph_base && c <= glyph_last))
            c = replacement;
        base::append_utf8(out, c);
    }
    return out;
}

std::vector<char32_t> emoji_in(std::string_view text)
{
    std::vector<char32_t> found;
    auto chars = base::decode_utf8(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        // U+2764 is collected only when U+FE0F follows it directly, while the emoji plane and the
        // table above need no selector.
        bool selected = i + 1 < chars.size() && chars[i + 1] == emoji_selector;
        if ((c >= emoji_plane_first && c <= emoji_plane_last) || is_default_bmp_emoji(c)
            || (selected && may_take_selector(c)))
            found.push_back(c);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<char32_t> emoji_in(const std::vector<std::string>& texts)
{
    std::vector<char32_t> found;
    for (const auto& text : texts) {
        auto some = emoji_in(std::string_view(text));
        found.insert(found.end(), some.begin(), some.end());
    }
    // Each text's list is sorted and free of duplicates, but their concatenation is not, so both
    // steps are repeated here.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// A null face is the mark of a font that is not open; every failure in the constructor has to
// leave it so.
struct EmojiFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

EmojiFont::EmojiFont()
    : m_impl(new Impl)
{
    auto path = font_file("Noto Color Emoji", false);
    if (!path || FT_Init_FreeType(&m_impl->library) != 0)
        return;
    // On failure the library stays initialised and the destructor releases it.
    if (FT_New_Face(m_impl->library, path->path.c_str(), path->index, &m_impl->face) != 0) {
        m_impl->face = nullptr;
        return;
    }
    // A colour bitmap font has fixed strikes only; without selecting one no glyph loads.
    if (m_impl->face->num_fixed_sizes < 1 || FT_Select_Size(m_impl->face, 0) != 0) {
        FT_Done_Face(m_impl->face);
        m_impl->face = nullptr;
    }
}

EmojiFont::~EmojiFont()
{
    // The face belongs to the library, so it goes first; FT_Done_FreeType would destroy it and
    // leave this pointer dangling.
    if (m_impl->face)
        FT_Done_Face(m_impl->face);
    if (m_impl->library)
        FT_Done_FreeType(m_impl->library);
    delete m_impl;
}

bool EmojiFont::is_open() const
{
    return m_impl->face != nullptr;
}

float EmojiFont::aspect() const
{
    if (!is_open())
        return 1.0f;
    // The same strike the constructor selected, so the ratio matches what render returns.
    const auto& strike = m_impl->face->available_sizes[0];
    return strike.height > 0 ? static_cast<float>(strike.width) / strike.height : 1.0f;
}

std::optional<EmojiBitmap> EmojiFont::render(char32_t emoji) const
{
    if (!is_open())
        return std::nullopt;
    FT_UInt index = FT_Get_Char_Index(m_impl->face, emoji);
    // Glyph index 0 means the font lacks the character. Without FT_LOAD_COLOR the glyph would not
    // arrive as BGRA and would be refused below.
    if (index == 0 || FT_Load_Glyph(m_impl->face, index, FT_LOAD_COLOR) != 0)
        return std::nullopt;
    // The slot is the face's own and the next load overwrites it, hence the copy into a separate
    // bitmap.
    FT_GlyphSlot slot = m_impl->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return std::nullopt;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0)
        return std::nullopt;
    EmojiBitmap out { static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {} };
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        // Pitch is the signed distance in bytes between rows, which may include padding or be
        // negative, so it can't be replaced by width * 4.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            // FreeType hands premultiplied BGRA; the atlas wants straight RGBA.
            const unsigned char* p = row + x * 4;
            std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            int alpha = p[3];
            // Undoes the premultiplication with rounding: v = 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128. Alpha 0 would divide by zero, and the clamp holds a value greater than
            // its alpha to 255.
            auto straight = [alpha](int v) {
                return alpha == 0 ? 0 : std::min(255, (v * 255 + alpha / 2) / alpha);
            };
            q[0] = static_cast<std::uint8_t>(straight(p[2]));
            q[1] = static_cast<std::uint8_t>(straight(p[1]));
            q[2] = static_cast<std::uint8_t>(straight(p[0]));
            q[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return out;
}

EmojiBitmap scale_bitmap(const EmojiBitmap& source, int width, int height)
{
    EmojiBitmap out { width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4) };
    // An empty source yields a fully transparent picture of the requested size.
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return out;
    double sx = static_cast<double>(source.width) / width;
    double sy = static_cast<double>(source.height) / height;
    for (int y = 0; y < height; ++y) {
        // Each target row averages all source rows it touches, whole ones only: shrinking 5 rows
        // to 2 gives sy = 2.5 and the spans 0-2 and 2-4, with row 2 counted in both. Enlarging 2
        // to 4 repeats each row. The span holds at least one row.
        int y0 = static_cast<int>(std::floor(y * sy));
        int y1
            = std::max(y0 + 1, std::min(source.height, static_cast<int>(std::ceil((y + 1) * sy))));
        for (int x = 0; x < width; ++x) {
            int x0 = static_cast<int>(std::floor(x * sx));
            int x1 = std::max(
                x0 + 1, std::min(source.width, static_cast<int>(std::ceil((x + 1) * sx))));
            // Weight colour by alpha so transparent pixels do not darken the edges.
            double r = 0, g = 0, b = 0, a = 0;
            int count = 0;
            for (int yy = y0; yy < y1 && yy < source.height; ++yy)
                for (int xx = x0; xx < x1 && xx < source.width; ++xx) {
                    const std::uint8_t* p
                        = &source.rgba[(static_cast<std::size_t>(yy) * source.width + xx) * 4];
                    r += p[0] * p[3];
                    g += p[1] * p[3];
                    b += p[2] * p[3];
                    a += p[3];
                    ++count;
                }
            std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Dividing by the summed alpha undoes the weighting: an opaque red pixel beside a
            // transparent one gives red 255 with alpha 128. If everything is transparent, the
            // colour stays zero and the division is avoided.
            if (a > 0) {
                q[0] = static_cast<std::uint8_t>(std::lround(r / a));
                q[1] = static_cast<std::uint8_t>(std::lround(g / a));
                q[2] = static_cast<std::uint8_t>(std::lround(b / a));
            }
            q[3] = static_cast<std::uint8_t>(count > 0 ? std::lround(a / count) : 0);
        }
    }
    return out;
}

}
