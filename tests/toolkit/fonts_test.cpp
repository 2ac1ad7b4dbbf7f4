#include "toolkit/fonts.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/utf8.h"

namespace {

std::vector<char32_t> chars(std::u32string_view text)
{
    return { text.begin(), text.end() };
}

// Builds one atlas for the whole suite: FreeType over the CJK collection is the slow part.
class FontsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        toolkit::FontOptions options;
        options.texts
            = { "\u2068Settings\u2069 设置", "开始分析 🚀", "⏳ Analyzing", "⚙\uFE0F Options 设置" };
        options.sizes = { 14, 16, 20 };
        auto built = toolkit::Fonts::create(std::move(options));
        ASSERT_TRUE(built) << built.error().text();
        fonts = built->release();
        // The faces and sizes the tests draw with, as texts on screen would ask for them.
        for (float size : { 14.f, 16.f, 20.f })
            for (const auto& face : { toolkit::FontFace::sans(), toolkit::FontFace::sans_bold(),
                     toolkit::FontFace::mono() })
                fonts->need(face, size, "");
        ASSERT_TRUE(fonts->rebuild());
    }
    static void TearDownTestSuite()
    {
        delete fonts;
        fonts = nullptr;
    }
    static toolkit::Fonts* fonts;
};
toolkit::Fonts* FontsTest::fonts = nullptr;

TEST(DisplayText, MapsEmojiAndDropsInvisibleMarks)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        { "plain ASCII", "plain ASCII" },
        { "\u2068Magnus\u2069 wins", "Magnus wins" }, // isolation marks around a placeable
        { "\u2066a\u2067b\u2069", "ab" },
        { "🚀 Analyze", "\uE680 Analyze" }, // U+1F680 drawn as U+E000 + 0x680
        { "⚙\uFE0F Settings", "⚙ Settings" }, // the selector goes, the BMP emoji stays
        { "👨\u200D💻", "\uE468\uE4BB" }, { "设置", "设置" },
        { "\U00010348", "\uFFFD" }, // outside the emoji planes: no glyph can exist
        { "\uE005", "\uFFFD" }, // would pass for an emoji
        { "bad \xff\xfe bytes", "bad \uFFFD\uFFFD bytes" }, { "cut \xe8\xae", "cut \uFFFD\uFFFD" },
        { "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD" }, // an encoded surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(toolkit::display_text(c.input), c.expected);
    }
}

TEST(DisplayText, EmojiSetComesFromTheTexts)
{
    auto found = toolkit::emoji_in(
        { "⏳ wait ✅", "🚀 go ⚙\uFE0F x", "1\uFE0F\u20E3 ©\uFE0F ♔ plain", "🚀 again" });
    EXPECT_EQ(found, chars(U"⏳⚙✅🚀"));
}

TEST_F(FontsTest, ChineseSubsetHoldsExactlyTheAskedCharacters)
{
    EXPECT_EQ(fonts->cjk_characters(), chars(U"分始开析置设"));
    ImFont* font = fonts->font(toolkit::FontFace::sans(), 16);
    for (char32_t c : std::u32string_view(U"设置开始分析"))
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << int(c);
    EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(U'中')), nullptr);
    // Bold text gets the same characters.
    EXPECT_NE(
        fonts->font(toolkit::FontFace::sans_bold(), 20)->FindGlyphNoFallback(0x8BBE), nullptr);
}

TEST_F(FontsTest, ChineseIsAsTallAsLatin)
{
    ImFont* font = fonts->font(toolkit::FontFace::sans(), 20);
    const ImFontGlyph* latin = font->FindGlyphNoFallback('H');
    const ImFontGlyph* chinese = font->FindGlyphNoFallback(0x8BBE);
    ASSERT_TRUE(latin && chinese);
    // Merged unscaled, ideographs come out about a fifth smaller than capitals.
    EXPECT_GT(chinese->Y1 - chinese->Y0, 1.05f * (latin->Y1 - latin->Y0));
}

TEST_F(FontsTest, EmojiAreColouredGlyphs)
{
    EXPECT_EQ(fonts->emoji(), chars(U"⏳⚙🚀"));
    ImFontAtlas* atlas = fonts->atlas();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    for (float size : { 14.f, 20.f }) {
        ImFont* font = fonts->font(toolkit::FontFace::sans(), size);
        for (ImWchar code : { ImWchar(0xE680), ImWchar(0x23F3), ImWchar(0x2699) }) {
            SCOPED_TRACE(code);
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(code);
            ASSERT_NE(glyph, nullptr);
            EXPECT_TRUE(glyph->Colored);
            EXPECT_NEAR(glyph->Y1 - glyph->Y0, size, 1.0f);
            // Some pixel under the glyph has colour (not the white of text glyphs).
            int x0 = int(glyph->U0 * width), x1 = int(glyph->U1 * width);
            int y0 = int(glyph->V0 * height), y1 = int(glyph->V1 * height);
            bool coloured = false;
            for (int y = y0; y < y1 && !coloured; ++y)
                for (int x = x0; x < x1 && !coloured; ++x) {
                    const unsigned char* p = pixels + (y * width + x) * 4;
                    coloured = p[3] > 128 && (p[0] != p[1] || p[1] != p[2]);
                }
            EXPECT_TRUE(coloured);
        }
    }
    // DejaVu's own monochrome gear must not win over the colour one.
    EXPECT_TRUE(fonts->font(toolkit::FontFace::mono(), 16)->FindGlyphNoFallback(0x2699)->Colored);
}

TEST(Fonts, AtlasGrowsWithTheTextsThatNeedIt)
{
    toolkit::FontOptions options;
    options.sizes = { 14, 16, 24 };
    auto made = toolkit::Fonts::create(std::move(options));
    ASSERT_TRUE(made) << made.error().text();
    toolkit::Fonts& fonts = **made;
    // At first: Latin at the default size, no Chinese, no emoji, nothing beyond the base ranges.
    EXPECT_FALSE(fonts.is_stale());
    EXPECT_TRUE(fonts.cjk_characters().empty());
    EXPECT_TRUE(fonts.emoji().empty());
    ImFont* sans = fonts.font(toolkit::FontFace::sans(), 16);
    EXPECT_EQ(sans->FindGlyphNoFallback(0x2261), nullptr); // ≡
    EXPECT_NE(sans->FindGlyphNoFallback(U'é'), nullptr);
    EXPECT_FALSE(fonts.need(toolkit::FontFace::sans(), 16, "Search é → ♔")); // all there already

    // A text with a symbol, Chinese and emoji, drawn bold at a size not baked yet.
    const std::string text = " ≡ 设置 🌐 ⭐ Favorites";
    EXPECT_TRUE(fonts.need(toolkit::FontFace::sans_bold(), 24, text));
    EXPECT_TRUE(fonts.is_stale());
    EXPECT_FALSE(fonts.need(toolkit::FontFace::sans_bold(), 24, text)); // asked once is enough
    ASSERT_TRUE(fonts.rebuild());
    EXPECT_FALSE(fonts.is_stale());
    // A face asked for before the rebuild is answered from the new atlas after it.
    EXPECT_EQ(fonts.font(toolkit::FontFace::sans(), 16), fonts.default_font());
    EXPECT_EQ(fonts.cjk_characters(), chars(U"置设"));
    EXPECT_EQ(fonts.emoji(), chars(U"⭐🌐"));
    ImFont* bold = fonts.font(toolkit::FontFace::sans_bold(), 24);
    EXPECT_EQ(bold->FontSize, 24);
    EXPECT_FALSE(fonts.is_stale());
    for (char32_t code : base::decode_utf8(toolkit::display_text(text)))
        EXPECT_NE(bold->FindGlyphNoFallback(static_cast<ImWchar>(code)), nullptr) << int(code);
    EXPECT_TRUE(bold->FindGlyphNoFallback(0xE310)->Colored); // 🌐 at U+E000 + 0x310

    // A size asked for the first time stands in with a baked one and is baked by the rebuild.
    ImFont* interim = fonts.font(toolkit::FontFace::mono(), 13);
    EXPECT_NE(interim, nullptr);
    EXPECT_TRUE(fonts.is_stale());
    ASSERT_TRUE(fonts.rebuild());
    EXPECT_EQ(fonts.font(toolkit::FontFace::mono(), 13)->FontSize, 14);
    EXPECT_NE(fonts.font(toolkit::FontFace::mono(), 13)->FindGlyphNoFallback(0x2261), nullptr);
}

TEST_F(FontsTest, PicksTheSmallestBakedSizeThatIsLargeEnough)
{
    struct Case {
        toolkit::FontFace face;
        float asked;
        float baked;
    };
    const Case cases[] = {
        { toolkit::FontFace::sans(), 16, 16 },
        { toolkit::FontFace::sans(), 15, 16 },
        { toolkit::FontFace::sans(), 10, 14 },
        { toolkit::FontFace::sans(), 40, 20 },
        { toolkit::FontFace::sans_bold(), 17, 20 },
        { toolkit::FontFace::mono(), 14, 14 },
        { toolkit::FontFace::named("No Such Family"), 20, 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face.family + " " + std::to_string(c.asked));
        EXPECT_EQ(fonts->baked_size(c.face, c.asked), c.baked);
    }
    EXPECT_EQ(fonts->font(toolkit::FontFace::named("No Such Family"), 16),
        fonts->font(toolkit::FontFace::sans(), 16));
    EXPECT_NE(
        fonts->font(toolkit::FontFace::mono(), 16), fonts->font(toolkit::FontFace::sans(), 16));
    EXPECT_NE(fonts->font(toolkit::FontFace::sans_bold(), 16),
        fonts->font(toolkit::FontFace::sans(), 16));
    EXPECT_EQ(fonts->default_font(), fonts->atlas()->Fonts[0]);
    EXPECT_EQ(fonts->default_font()->FontSize, 16);
}

TEST(Fonts, RegisteredFamilyIsUsedByName)
{
    // Any TrueType file serves as the registered family; the mono face is easy to tell apart.
    auto path = toolkit::font_file(toolkit::mono_family, false);
    ASSERT_TRUE(path);
    auto bytes = base::read_whole_file(path->path);
    ASSERT_TRUE(bytes);
    toolkit::FontOptions options;
    options.sizes = { 16 };
    auto fonts = toolkit::Fonts::create(std::move(options));
    ASSERT_TRUE(fonts) << fonts.error().text();
    EXPECT_FALSE((*fonts)->has_family("Diagram Test"));
    // Unknown until registered: drawn with the sans face meanwhile.
    ImFont* sans = (*fonts)->font(toolkit::FontFace::sans(), 16);
    EXPECT_EQ((*fonts)->font(toolkit::FontFace::named("Diagram Test"), 16), sans);

    ASSERT_TRUE(toolkit::register_font(
        "Diagram Test", std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
    EXPECT_TRUE((*fonts)->is_stale());
    ASSERT_TRUE((*fonts)->rebuild());
    EXPECT_FALSE((*fonts)->is_stale());
    ASSERT_TRUE((*fonts)->has_family("Diagram Test"));
    // Now the family itself is wanted at that size; the next build bakes it.
    (*fonts)->font(toolkit::FontFace::named("Diagram Test"), 16);
    EXPECT_TRUE((*fonts)->is_stale());
    (*fonts)->need(toolkit::FontFace::named("Diagram Test"), 60, "iW");
    ASSERT_TRUE((*fonts)->rebuild());
    ImFont* diagram = (*fonts)->font(toolkit::FontFace::named("Diagram Test"), 60);
    EXPECT_EQ(diagram->FontSize, 64); // registered families are baked large too
    EXPECT_NE((*fonts)->font(toolkit::FontFace::named("Diagram Test"), 16),
        (*fonts)->font(toolkit::FontFace::sans(), 16));
    // Monospaced: 'i' and 'W' advance alike.
    EXPECT_EQ(diagram->FindGlyph('i')->AdvanceX, diagram->FindGlyph('W')->AdvanceX);
}

TEST(Fonts, DamagedFontIsRefusedAndSpoilsNothing)
{
    EXPECT_FALSE(toolkit::register_font("Broken", { 1, 2, 3, 4 }));
    EXPECT_FALSE(toolkit::register_font("", { 1, 2, 3, 4 }));
    toolkit::FontOptions options;
    options.sizes = { 16 };
    options.registered.push_back({ "Broken", { 1, 2, 3, 4 } });
    EXPECT_FALSE(toolkit::Fonts::create(options));
    options.registered.clear();
    auto fonts = toolkit::Fonts::create(options);
    ASSERT_TRUE(fonts) << fonts.error().text();
    EXPECT_FALSE((*fonts)->has_family("Broken"));
}

TEST(Fonts, FindsInstalledFamiliesAndRefusesUnknownOnes)
{
    auto sans = toolkit::font_file("DejaVu Sans", false);
    ASSERT_TRUE(sans);
    EXPECT_EQ(sans->path.filename(), "DejaVuSans.ttf");
    auto bold = toolkit::font_file("DejaVu Sans", true);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->path.filename(), "DejaVuSans-Bold.ttf");
    auto cjk = toolkit::font_file("Noto Sans CJK SC", false);
    ASSERT_TRUE(cjk);
    EXPECT_EQ(cjk->index, 2);
    EXPECT_FALSE(toolkit::font_file("No Such Family At All", false));
}

}
