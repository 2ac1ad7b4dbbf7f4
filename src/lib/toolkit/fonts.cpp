/*
 * Finds font files, collects the faces, sizes and characters that texts ask for, and bakes them
 * into one ImGui atlas with merged CJK glyphs and painted emoji. need() and font() record wants in
 * sets that build() reads; a new want sets a pending flag, is_stale() reports it, and rebuild()
 * answers it with a new atlas. Until then font() hands out the nearest face already baked.
 * Families registered process-wide wait in a mutex-guarded registry, and a generation counter
 * tells each Fonts object that it has not yet taken them in. Font pointers belong to an atlas, so
 * they must be fetched again after a rebuild.
 */
#include "toolkit/fonts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_freetype.h>

#include "base/files.h"
#include "base/utf8.h"
#include "toolkit/window.h"

namespace toolkit {
namespace {

    const std::string cjk_family = "Noto Sans CJK SC";
    const std::string emoji_family = "Noto Color Emoji";

    // Registered families grow their letters with the board, so they get larger sizes too.
    constexpr float registered_extra_sizes[] = { 48, 64, 96 };

    // What every face holds besides the texts' own characters: Latin with its extensions,
    // punctuation, arrows, shapes, the chess symbols and the replacement character.
    constexpr std::pair<char32_t, char32_t> base_ranges[] = {
        { 0x0020, 0x017F },
        { 0x2010, 0x205E },
        { 0x20AC, 0x20AC },
        { 0x2190, 0x21FF },
        { 0x25A0, 0x25FF },
        { 0x2654, 0x265F },
        { 0xFFFD, 0xFFFD },
    };

    // Both ends of a range count, so U+017F is inside the first range and U+0180 is outside it.
    bool in_base_ranges(char32_t c)
    {
        return std::any_of(std::begin(base_ranges), std::end(base_ranges),
            [c](auto range) { return c >= range.first && c <= range.second; });
    }

    // Marks that never draw: selectors, the joiner and the isolates of translated texts.
    bool is_invisible(char32_t c)
    {
        return c == 0x200D || c == 0xFE0E || c == 0xFE0F || (c >= 0x2066 && c <= 0x2069);
    }

    // The mutex guards the registry vector. The counter is atomic so that is_stale() can compare
    // it without taking the lock.
    std::mutex registry_mutex;
    std::vector<FontBytes> registry;
    std::atomic<unsigned> registry_generation { 0 };

    // Fallback paths for when fontconfig has no acceptable answer. The index picks a face inside a
    // collection file (.ttc) and is 0 for a file with a single face.
    struct KnownFile {
        std::string_view family;
        bool bold;
        const char* path;
        int index;
    };
    constexpr KnownFile debian_files[] = {
        { "DejaVu Sans", false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0 },
        { "DejaVu Sans", true, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0 },
        { "DejaVu Sans Mono", false, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0 },
        { "DejaVu Sans Mono", true, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", 0 },
        { "Noto Sans CJK SC", false, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2 },
        { "Noto Sans CJK SC", true, "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2 },
        { "Noto Color Emoji", false, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0 },
    };

    // Returns a file only when fontconfig's best match has the requested family and the requested
    // side of the bold line; otherwise nothing, and font_file() goes on to its table.
    std::optional<FontFile> fontconfig_file(std::string_view family, bool bold)
    {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        // Loaded once, under the lock, and kept for the life of the process. Fonts installed later
        // are not seen, and a failed load stays failed for later calls.
        static FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config)
            return std::nullopt;
        std::string name(family);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        // Substitution has to come before FcFontMatch, which expects a pattern with the
        // configuration's rules and the defaults already filled in.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            return std::nullopt;
        // fontconfig always answers with something; only the family asked for will do.
        bool same_family = false;
        FcChar8* value = nullptr;
        // A font can carry several family names, for instance one per language, so each one is
        // compared, ignoring ASCII case.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
            same_family = same_family
                || strcasecmp(reinterpret_cast<const char*>(value), name.c_str()) == 0;
        int matched_weight = 0;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matched_weight);
        // Weights from demibold up count as bold. A regular face offered for a bold request is
        // refused, and so is a bold face offered for a regular one.
        bool same_weight = bold == (matched_weight >= FC_WEIGHT_DEMIBOLD);
        std::optional<FontFile> found;
        FcChar8* file = nullptr;
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (same_family && same_weight
            && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            found = FontFile { reinterpret_cast<const char*>(file), index };
        // The file string belongs to the match pattern, so the result is filled in before the
        // pattern is destroyed.
        FcPatternDestroy(match);
        return found;
    }

    // Turns the generic names, and the empty name, into the concrete families, so that each face
    // has one key in the maps. Other names pass through unchanged.
    std::string canonical_family(std::string_view family)
    {
        if (family.empty() || family == family_sans)
            return sans_family;
        if (family == family_mono)
            return mono_family;
        return std::string(family);
    }

    bool is_builtin(const std::string& family)
    {
        return family == sans_family || family == mono_family;
    }

    // The line box of a face relative to its em; ImGui's FreeType builder sizes faces by it.
    struct FaceInfo {
        float line_per_em = 1.0f;
        std::set<char32_t> covered;
    };

    // Measures a face and notes which wanted characters it has glyphs for. When FreeType cannot
    // open the bytes, the defaults come back: a ratio of 1 and nothing covered, so the characters
    // look missing to build().
    FaceInfo inspect_face(const std::string& bytes, int index, const std::set<char32_t>& wanted)
    {
        FaceInfo info;
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return info;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                static_cast<FT_Long>(bytes.size()), index, &face)
            == 0) {
            // The descender is negative, so the subtraction adds the two parts: 1900 - (-500) over
            // an em of 2000 gives 1.2. The check also avoids dividing by zero for faces that have
            // no em size, such as bitmap fonts.
            if (face->units_per_EM > 0)
                info.line_per_em
                    = static_cast<float>(face->ascender - face->descender) / face->units_per_EM;
            for (char32_t c : wanted)
                if (FT_Get_Char_Index(face, c) != 0)
                    info.covered.insert(c);
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
        return info;
    }

    // ImGui wants inclusive pairs ending in 0; consecutive characters share a pair.
    std::vector<ImWchar> to_ranges(const std::set<char32_t>& chars)
    {
        // For example {41, 42, 43, 50} in hex becomes 41, 43, 50, 50, 0. An empty set gives just
        // the 0. The characters must fit in 16 bits, which want_text() and the base ranges ensure.
        std::vector<ImWchar> ranges;
        for (auto it = chars.begin(); it != chars.end();) {
            char32_t first = *it, last = *it;
            for (++it; it != chars.end() && *it == last + 1; ++it)
                last = *it;
            ranges.push_back(static_cast<ImWchar>(first));
            ranges.push_back(static_cast<ImWchar>(last));
        }
        ranges.push_back(0);
        return ranges;
    }

    // Opens the data once with FreeType and closes it again, so that unreadable bytes are refused
    // on registration and do not fail a whole atlas later.
    Result<void> check_font(const std::string& family, const std::vector<std::uint8_t>& data)
    {
        if (family.empty())
            return fail("a font needs a family name");
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return fail("FreeType could not start", family);
        FT_Face face = nullptr;
        FT_Error error
            = FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), 0, &face);
        if (error == 0)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        if (error != 0)
            return fail("not a font FreeType can read", family);
        return {};
    }

    struct Baked {
        float size;
        ImFont* font;
    };

    // Links a reserved atlas rectangle to its emoji and font. Its position is known only after the
    // atlas is built, so the painting step looks the rectangle up by index.
    struct EmojiRect {
        int rect;
        char32_t emoji;
        ImFont* font;
    };

}

std::optional<FontFile> font_file(std::string_view family, bool bold)
{
    if (auto found = fontconfig_file(family, bold))
        return found;
    for (const auto& known : debian_files)
        if (known.family == family && known.bold == bold && std::filesystem::exists(known.path))
            return FontFile { known.path, known.index };
    return std::nullopt;
}

// Validates before taking the lock, replaces an earlier font of the same family, and bumps the
// generation last. No atlas changes here; each Fonts object copies the registry in its next build.
Result<void> register_font(std::string family, std::vector<std::uint8_t> data)
{
    if (auto valid = check_font(family, data); !valid)
        return valid;
    std::lock_guard lock(registry_mutex);
    std::erase_if(registry, [&](const FontBytes& f) { return f.family == family; });
    registry.push_back({ std::move(family), std::move(data) });
    ++registry_generation;
    Window::wake(); // the running window takes the family in at its next frame
    return {};
}

struct Fonts::Impl {
    using FaceKey = std::pair<std::string, bool>;

    FontOptions options;
    std::vector<float> registered_sizes;
    unsigned generation = 0;
    bool added = false;
    // Asked for since the last build and not in the atlas.
    bool pending = false;
    // The face and size need() was last asked for, baked or wanted since.
    std::optional<FontFace> last_face;
    float last_size = 0;
    // The baked fonts font() last answered with: a frame asks for the same few faces and sizes
    // text after text. Emptied whenever the atlas or the families it knows change.
    struct Hit {
        FontFace face;
        float size = 0;
        ImFont* font = nullptr;
    };
    // A small ring: the ninth remembered font overwrites the first. A slot whose font is null is
    // empty.
    std::array<Hit, 8> hits;
    std::size_t next_hit = 0;
    double build_ms = 0;

    // What texts asked for: faces at sizes, characters (less the emoji) and emoji.
    std::set<std::pair<FaceKey, float>> wanted_faces;
    // The wanted sets only grow, so a rebuild keeps whatever earlier texts asked for.
    std::set<char32_t> wanted_chars;
    std::set<char32_t> wanted_emoji;

    // Font bytes outlive every atlas that points into them.
    std::map<std::string, std::shared_ptr<std::string>> files;
    std::vector<FontBytes> registered;

    std::unique_ptr<ImFontAtlas> atlas;
    std::unique_ptr<ImFontAtlas> retired;
    // ImGui keeps pointers to these arrays and reads them while building, so they must live at
    // least until Build() returns.
    std::vector<std::vector<ImWchar>> ranges;
    std::map<FaceKey, std::vector<Baked>> faces;
    ImFont* default_font = nullptr;

    std::vector<char32_t> cjk;
    std::vector<char32_t> emoji;
    std::unique_ptr<EmojiFont> emoji_font; // opened for the first emoji
    std::map<char32_t, EmojiBitmap> emoji_bitmaps;

    // Reads a font file once and keeps its bytes under family and weight. Failures are not kept,
    // so a missing file is searched for again the next time it is needed.
    Result<std::shared_ptr<std::string>> file(const std::string& family, bool bold)
    {
        std::string key = family + (bold ? "/bold" : "/normal");
        if (auto it = files.find(key); it != files.end())
            return it->second;
        auto found = font_file(family, bold);
        if (!found)
            return fail("font not found: " + family);
        auto bytes = base::read_whole_file(found->path);
        if (!bytes)
            return tl::unexpected(bytes.error());
        auto shared = std::make_shared<std::string>(std::move(*bytes));
        files[key] = shared;
        return shared;
    }

    ImFont* hit(const FontFace& face, float size) const
    {
        for (const Hit& h : hits)
            if (h.font && h.size == size && h.face == face)
                return h.font;
        return nullptr;
    }
    void remember(const FontFace& face, float size, ImFont* font)
    {
        hits[next_hit] = { face, size, font };
        next_hit = (next_hit + 1) % hits.size();
    }
    void forget_hits()
    {
        for (Hit& h : hits)
            h.font = nullptr;
    }

    bool is_registered(const std::string& family) const
    {
        return std::any_of(registered.begin(), registered.end(),
            [&](const FontBytes& f) { return f.family == family; });
    }

    // Unknown families are drawn with the sans face of the same weight, so that is what they need.
    FaceKey key_of(const FontFace& face) const
    {
        std::string family = canonical_family(face.family);
        if (is_builtin(family))
            return { family, face.bold };
        // A registered family has one set of bytes, so its bold and regular requests share a
        // single key.
        if (is_registered(family))
            return { family, false };
        return { sans_family, face.bold };
    }

    // Picks the smallest ladder size that is not below the request, or the largest one when the
    // request exceeds them all. With 14, 18 and 24, a request for 16 gives 18 and one for 40 gives
    // 24. The 0.01 tolerance keeps 14.005 at 14. The ladder must be sorted and not empty; create()
    // sees to both.
    float size_for(const FaceKey& key, float size) const
    {
        const std::vector<float>& ladder = is_builtin(key.first) ? options.sizes : registered_sizes;
        for (float baked : ladder)
            if (baked >= size - 0.01f)
                return baked;
        return ladder.back();
    }

    // Comparing floats exactly works here because the sizes asked for come unchanged from a ladder
    // or the default size, not from arithmetic.
    ImFont* baked_font(const FaceKey& key, float size) const
    {
        auto it = faces.find(key);
        if (it == faces.end())
            return nullptr;
        for (const Baked& b : it->second)
            if (b.size == size)
                return b.font;
        return nullptr;
    }

    void want_face(const FaceKey& key, float size)
    {
        // Only the first request for a face and size marks the atlas as outdated. A face that
        // could not be baked is already in the set, so asking again does not cause a rebuild every
        // time.
        if (!baked_font(key, size) && wanted_faces.insert({ key, size }).second)
            pending = true;
    }

    // The characters and emoji of a text, with no face.
    void want_text(std::string_view utf8)
    {
        bool ascii = std::all_of(
            utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) // always in the atlas
            return;
        std::vector<char32_t> in_text = emoji_in(utf8);
        for (char32_t e : in_text)
            if (wanted_emoji.insert(e).second)
                pending = true;
        for (char32_t c : base::decode_utf8(utf8)) {
            // Leaves out what needs no text glyph: controls, characters too large for ImWchar, the
            // private-use area where emoji glyphs live, invisible marks, the base ranges and
            // emoji. In "é漢⭐", é (U+00E9) is a base character and ⭐ goes to the emoji, so only 漢
            // (U+6F22) is added. The binary search relies on emoji_in() returning a sorted list.
            if (c < 0x20 || c > 0xFFFF || (c >= 0xE000 && c <= 0xF8FF) || is_invisible(c)
                || in_base_ranges(c) || std::binary_search(in_text.begin(), in_text.end(), c))
                continue;
            if (wanted_chars.insert(c).second)
                pending = true;
        }
    }

    Result<void> build();
};

Fonts::Fonts()
    : m_impl(std::make_unique<Impl>())
{
}

Fonts::~Fonts() = default;

Result<std::unique_ptr<Fonts>> Fonts::create(FontOptions options)
{
    std::unique_ptr<Fonts> fonts(new Fonts);
    // Sorting comes first because unique() only removes neighbours and size_for() expects
    // ascending sizes.
    std::sort(options.sizes.begin(), options.sizes.end());
    options.sizes.erase(
        std::unique(options.sizes.begin(), options.sizes.end()), options.sizes.end());
    // Zero and negative sizes are dropped. If none are left, the default size takes their place,
    // so the ladder has at least one entry.
    std::erase_if(options.sizes, [](float size) { return !(size > 0); });
    if (options.sizes.empty())
        options.sizes.push_back(options.default_size);
    for (auto& font : options.registered)
        if (auto added = fonts->add(std::move(font)); !added)
            return tl::unexpected(added.error());
    options.registered.clear();
    Impl& impl = *fonts->m_impl;
    // The second ladder is the first plus the extra sizes, without repeats: 14, 18, 48 becomes 14,
    // 18, 48, 64, 96.
    impl.registered_sizes = options.sizes;
    impl.registered_sizes.insert(impl.registered_sizes.end(), std::begin(registered_extra_sizes),
        std::end(registered_extra_sizes));
    std::sort(impl.registered_sizes.begin(), impl.registered_sizes.end());
    impl.registered_sizes.erase(
        std::unique(impl.registered_sizes.begin(), impl.registered_sizes.end()),
        impl.registered_sizes.end());
    for (const std::string& text : options.texts)
        impl.want_text(text);
    // Moved only after the sizes and texts have been read from it, and before build(), which takes
    // the default size from the stored copy.
    impl.options = std::move(options);
    if (auto built = impl.build(); !built)
        return tl::unexpected(built.error());
    return fonts;
}

// Adds or replaces a family for this object alone, unlike register_font(). It shows in the atlas
// only after the next rebuild, which is_stale() asks for.
Result<void> Fonts::add(FontBytes font)
{
    if (auto valid = check_font(font.family, font.data); !valid)
        return valid;
    std::erase_if(m_impl->registered, [&](const FontBytes& f) { return f.family == font.family; });
    m_impl->registered.push_back(std::move(font));
    m_impl->added = true;
    m_impl->forget_hits(); // the family may stand for another face now
    return {};
}

bool Fonts::is_stale() const
{
    return m_impl->added || m_impl->pending || m_impl->generation != registry_generation.load();
}

Result<void> Fonts::rebuild()
{
    return m_impl->build();
}

// Returns true only when this call turns a settled atlas into an outdated one. If three calls in a
// row bring new characters, the first returns true and the other two false, until a build clears
// the flag.
bool Fonts::need(const FontFace& face, float size, std::string_view utf8)
{
    Impl& impl = *m_impl;
    bool was = impl.pending;
    // Long lists ask for one face and size row after row.
    if (!(impl.last_face && *impl.last_face == face && impl.last_size == size)) {
        auto key = impl.key_of(face);
        impl.want_face(key, impl.size_for(key, size));
        impl.last_face = face;
        impl.last_size = size;
    }
    impl.want_text(utf8);
    return impl.pending && !was;
}

Result<void> Fonts::Impl::build()
{
    auto started = std::chrono::steady_clock::now();
    // 1. Take in what was registered from outside.
    {
        std::lock_guard lock(registry_mutex);
        // The counter is read under the same lock as the fonts. A registration that arrives later
        // raises it past this value, so is_stale() notices it.
        generation = registry_generation.load();
        // A family from the process-wide registry replaces one of the same name that was given to
        // this object by add().
        for (const auto& font : registry) {
            std::erase_if(registered, [&](const FontBytes& f) { return f.family == font.family; });
            registered.push_back(font);
        }
    }
    added = false;
    pending = false;
    last_face.reset(); // a family taken in changes what a face stands for
    forget_hits(); // the fonts answered so far belong to the atlas being replaced

    // 2. The characters: those asked for besides the base ranges; the emoji get colour glyphs.
    emoji.assign(wanted_emoji.begin(), wanted_emoji.end());
    std::set<char32_t> wanted = wanted_chars;
    for (auto [first, last] : base_ranges)
        for (char32_t c = first; c <= last; ++c)
            wanted.insert(c);
    // An emoji can lie inside a base range, as U+2194 does among the arrows. Removing it from the
    // text characters leaves it to the colour glyph.
    for (char32_t e : emoji)
        wanted.erase(e);

    // The regular sans face is the one file the build cannot do without. A missing bold, monospace
    // or CJK file only narrows what can be drawn.
    auto sans = file(sans_family, false);
    if (!sans)
        return tl::unexpected(sans.error());

    // 3. What the texts need, DejaVu lacks and Noto Sans CJK SC has is merged in, and only
    // that. The collection is large, so it is read only when something is missing.
    FaceInfo sans_info = inspect_face(**sans, 0, wanted);
    std::set<char32_t> missing;
    for (char32_t c : wanted_chars)
        if (!sans_info.covered.count(c))
            missing.insert(c);
    // These start as errors so that the tests below treat "not needed" and "not found" alike: no
    // bytes, nothing merged.
    Result<std::shared_ptr<std::string>> cjk_file = fail("not needed");
    Result<std::shared_ptr<std::string>> cjk_bold = fail("not needed");
    if (!missing.empty()) {
        cjk_file = file(cjk_family, false);
        cjk_bold = file(cjk_family, true);
        if (!cjk_bold)
            cjk_bold = cjk_file;
    }
    std::set<char32_t> cjk_set;
    float cjk_ratio = 1.0f;
    // file() returns only bytes, so the face index is looked up separately. The same index serves
    // the regular and the bold collection.
    int cjk_index = missing.empty() ? 0 : font_file(cjk_family, false).value_or(FontFile {}).index;
    if (cjk_file && !missing.empty()) {
        FaceInfo cjk_info = inspect_face(**cjk_file, cjk_index, missing);
        cjk_set = cjk_info.covered;
        // The builder fits a face's line box, not its em, to the pixel size, so equal sizes would
        // give letters of unequal scale. With line boxes of 1.5 and 1.2 em the ratio is 1.25, and
        // CJK glyphs merged into a 16 px face are baked at 20 px.
        cjk_ratio = cjk_info.line_per_em / sans_info.line_per_em;
    }
    cjk.assign(cjk_set.begin(), cjk_set.end());

    std::set<char32_t> text_set;
    // Each character is requested from one face only. Those that neither face covers stay in the
    // text set, where they simply yield no glyph.
    for (char32_t c : wanted)
        if (!cjk_set.count(c))
            text_set.insert(c);
    std::set<char32_t> registered_set;
    // Registered families get only U+0020 to U+00FF, with no CJK merge and no emoji, which keeps
    // their large sizes affordable in the atlas.
    for (char32_t c = 0x20; c <= 0xFF; ++c)
        registered_set.insert(c);

    // 4. The atlas. Keep the previous one alive: fonts handed out this frame point into it.
    retired = std::move(atlas);
    atlas = std::make_unique<ImFontAtlas>();
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    ranges.clear();
    ranges.reserve(4);
    ranges.push_back(to_ranges(text_set));
    ranges.push_back(to_ranges(cjk_set));
    ranges.push_back(to_ranges(registered_set));
    const ImWchar* text_ranges = ranges[0].data();
    const ImWchar* cjk_ranges = ranges[1].data();
    const ImWchar* registered_ranges = ranges[2].data();
    faces.clear();
    std::vector<EmojiRect> emoji_rects;

    auto add_font
        = [&](const std::string& bytes, int index, float size, const ImWchar* glyphs, bool merge) {
              ImFontConfig config;
              config.FontData = const_cast<char*>(bytes.data());
              config.FontDataSize = static_cast<int>(bytes.size());
              // The bytes belong to the files map; with true, the atlas would free memory it does
              // not own.
              config.FontDataOwnedByAtlas = false;
              config.FontNo = index;
              config.SizePixels = size;
              config.GlyphRanges = glyphs;
              config.MergeMode = merge;
              config.OversampleH = config.OversampleV = 1;
              return atlas->AddFont(&config);
          };
    if (!emoji.empty() && !emoji_font)
        emoji_font = std::make_unique<EmojiFont>();
    float emoji_aspect = emoji_font ? emoji_font->aspect() : 1.0f;
    // Reserves one rectangle per emoji and size. This must happen before Build(), which packs the
    // rectangles together with the glyphs.
    auto add_emoji = [&](ImFont* font, float size) {
        if (!emoji_font || !emoji_font->is_open())
            return;
        int height = static_cast<int>(std::lround(size));
        // At size 16 and an aspect of 136/128 the picture is 17 wide and 16 high, and the advance
        // is 18, leaving a pixel before the next character.
        int width = static_cast<int>(std::lround(size * emoji_aspect));
        for (char32_t e : emoji) {
            auto code = emoji_glyph_code(e);
            if (!code)
                continue;
            int rect = atlas->AddCustomRectFontGlyph(
                font, *code, width, height, static_cast<float>(width + 1));
            emoji_rects.push_back({ rect, e, font });
        }
    };
    auto add_face = [&](const FaceKey& key, const std::string& bytes, const std::string* cjk_bytes,
                        float size, const ImWchar* glyphs, bool with_emoji) {
        // The main face goes in first, because a font added in merge mode joins the font added
        // just before it.
        ImFont* font = add_font(bytes, 0, size, glyphs, false);
        if (cjk_bytes && !cjk_set.empty())
            add_font(*cjk_bytes, cjk_index, std::round(size * cjk_ratio), cjk_ranges, true);
        if (with_emoji)
            add_emoji(font, size);
        faces[key].push_back({ size, font });
    };
    Result<std::shared_ptr<std::string>> sans_bold = fail("not needed");
    bool needs_bold = false, needs_mono = false;
    // The bold and monospace files are read only if some wanted face uses them.
    for (const auto& [key, size] : wanted_faces)
        needs_bold = needs_bold || (key.first == sans_family && key.second),
        needs_mono = needs_mono || key.first == mono_family;
    if (needs_bold)
        sans_bold = file(sans_family, true);
    Result<std::shared_ptr<std::string>> mono = fail("not needed");
    if (needs_mono)
        mono = file(mono_family, false);
    const std::string* cjk_regular_bytes = cjk_file ? cjk_file->get() : nullptr;
    const std::string* cjk_bold_bytes = cjk_bold ? cjk_bold->get() : nullptr;

    // ImGui's default font is the first one added.
    const FaceKey sans_key { sans_family, false };
    add_face(sans_key, **sans, cjk_regular_bytes, options.default_size, text_ranges, true);
    default_font = faces[sans_key].front().font;
    for (const auto& [key, size] : wanted_faces) {
        if (key == sans_key && size == options.default_size)
            continue;
        // A bold sans face falls back to the regular bytes when the bold file is missing. Both
        // weights of the monospace family use the regular file, and without that file they are
        // skipped.
        if (key == sans_key)
            add_face(key, **sans, cjk_regular_bytes, size, text_ranges, true);
        else if (key.first == sans_family)
            add_face(
                key, sans_bold ? **sans_bold : **sans, cjk_bold_bytes, size, text_ranges, true);
        else if (key.first == mono_family) {
            if (mono)
                add_face(key, **mono, cjk_regular_bytes, size, text_ranges, true);
        } else if (auto it = std::find_if(registered.begin(), registered.end(),
                       [&](const FontBytes& f) { return f.family == key.first; });
                   it != registered.end()) {
            if (it->data.empty())
                return fail("font has no data", it->family);
            auto& bytes = files[it->family + "/registered"];
            if (!bytes)
                bytes = std::make_shared<std::string>(it->data.begin(), it->data.end());
            add_face(key, *bytes, nullptr, size, registered_ranges, false);
        }
    }
    // pick() takes the first size that is large enough, so the list must ascend. The default size
    // was added first, whatever its place in the order.
    for (auto& [key, baked] : faces)
        std::sort(baked.begin(), baked.end(),
            [](const Baked& a, const Baked& b) { return a.size < b.size; });

    // 5. Rasterise, then paint the emoji into their rectangles.
    if (!atlas->Build())
        return fail("the font atlas could not be built (a font file is damaged)");
    unsigned char* pixels = nullptr;
    int atlas_width = 0, atlas_height = 0;
    // The pointer leads into the atlas's own RGBA buffer, so what is painted through it becomes
    // part of the texture.
    atlas->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);
    for (const auto& [rect_index, e, font] : emoji_rects) {
        const ImFontAtlasCustomRect* rect = atlas->GetCustomRectByIndex(rect_index);
        auto cached = emoji_bitmaps.find(e);
        if (cached == emoji_bitmaps.end()) {
            auto rendered = emoji_font->render(e);
            // An emoji that cannot be rendered is stored as an empty picture, so later builds do
            // not try it again.
            cached
                = emoji_bitmaps.emplace(e, rendered ? std::move(*rendered) : EmojiBitmap {}).first;
        }
        if (cached->second.rgba.empty() || !rect->IsPacked())
            continue;
        EmojiBitmap scaled = scale_bitmap(cached->second, rect->Width, rect->Height);
        // Rows are copied one by one because the atlas is wider than the picture. For a rectangle
        // at x 10, y 20 in a 512 wide atlas, row 3 starts at byte (23 * 512 + 10) * 4 = 47144.
        for (int y = 0; y < rect->Height; ++y)
            std::copy_n(&scaled.rgba[static_cast<std::size_t>(y) * rect->Width * 4],
                rect->Width * 4,
                pixels + (static_cast<std::size_t>(rect->Y + y) * atlas_width + rect->X) * 4);
        // A coloured glyph is drawn as painted, not tinted with the text colour.
        if (auto* glyph = const_cast<ImFontGlyph*>(font->FindGlyphNoFallback(*emoji_glyph_code(e))))
            glyph->Colored = 1;
    }
    // The texture is taken from the RGBA pixels; the alpha copy would only hold memory.
    IM_FREE(atlas->TexPixelsAlpha8);
    // The atlas frees this pointer itself when its texture data is cleared, so it must not keep
    // the old address.
    atlas->TexPixelsAlpha8 = nullptr;
    // A face that could not be baked (a missing monospace file, a family never registered)
    // stays wanted but no longer makes the atlas stale.
    pending = false;
    build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                   .count();
    return {};
}

ImFontAtlas* Fonts::atlas() const
{
    return m_impl->atlas.get();
}

ImFont* Fonts::default_font() const
{
    return m_impl->default_font;
}

namespace {
    // Unlike size_for(), this chooses among sizes really baked. With 14 and 24 present, 16 gives
    // 24 and 30 also gives 24.
    const Baked* pick(const std::vector<Baked>& baked, float size)
    {
        if (baked.empty())
            return nullptr;
        for (const auto& b : baked)
            if (b.size >= size - 0.01f)
                return &b;
        return &baked.back();
    }
}

ImFont* Fonts::font(const FontFace& face, float size) const
{
    Impl& impl = *m_impl;
    if (ImFont* known = impl.hit(face, size))
        return known;
    auto key = impl.key_of(face);
    float wanted = impl.size_for(key, size);
    if (ImFont* exact = impl.baked_font(key, wanted)) {
        impl.remember(face, size, exact);
        return exact;
    }
    impl.want_face(key, wanted);
    // Until the next rebuild: the nearest size baked of the face, or of the sans face.
    auto it = impl.faces.find(key);
    // The sans face of the same weight stands in. If bold sans is not baked either, the default
    // font is the last resort.
    if (it == impl.faces.end())
        it = impl.faces.find({ sans_family, key.second });
    if (it == impl.faces.end())
        return impl.default_font;
    return pick(it->second, size)->font;
}

// The size of the font that font() returns, which may differ from the request. It goes through
// font(), so it can record a want as well.
float Fonts::baked_size(const FontFace& face, float size) const
{
    return font(face, size)->FontSize;
}

std::size_t Fonts::texture_bytes() const
{
    // RGBA takes four bytes per pixel, so 1024 by 512 gives 2097152. The cast comes first so that
    // the product is computed in std::size_t.
    return static_cast<std::size_t>(m_impl->atlas->TexWidth) * m_impl->atlas->TexHeight * 4;
}

double Fonts::last_build_ms() const
{
    return m_impl->build_ms;
}

// The characters merged from the CJK face in the last build, in ascending order. The reference
// stays, but its contents change with the next build.
const std::vector<char32_t>& Fonts::cjk_characters() const
{
    return m_impl->cjk;
}

// The emoji the last build was asked for, including those for which no picture could be rendered.
const std::vector<char32_t>& Fonts::emoji() const
{
    return m_impl->emoji;
}

// A family passed to register_font() counts only after a build has taken it in; one passed to
// add() counts at once.
bool Fonts::has_family(std::string_view family) const
{
    std::string name = canonical_family(family);
    return is_builtin(name) || m_impl->is_registered(name);
}

}
