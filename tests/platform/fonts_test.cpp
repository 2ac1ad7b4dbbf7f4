/*
 * Looks up installed fonts by family, weight and spacing and checks the file found. The lookup
 * must give the family asked for or nothing, so these tests need the DejaVu and Noto fonts on the
 * machine.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

using platform::FontSpacing;
using platform::FontWeight;

TEST(Fonts, FindsTheToolkitFamilies)
{
    struct Case {
        const char* family;
        FontWeight weight;
        FontSpacing spacing;
        const char* file;
    };
    // Asking DejaVu Sans for monospace gives the separate Mono file, and the case of the family
    // name does not matter.
    const Case cases[] = {
        { "DejaVu Sans", FontWeight::Regular, FontSpacing::Proportional, "DejaVuSans.ttf" },
        { "DejaVu Sans", FontWeight::Bold, FontSpacing::Proportional, "DejaVuSans-Bold.ttf" },
        { "DejaVu Sans", FontWeight::Regular, FontSpacing::Monospace, "DejaVuSansMono.ttf" },
        { "DejaVu Sans Mono", FontWeight::Regular, FontSpacing::Monospace, "DejaVuSansMono.ttf" },
        { "dejavu sans", FontWeight::Regular, FontSpacing::Proportional, "DejaVuSans.ttf" },
        { "Noto Color Emoji", FontWeight::Regular, FontSpacing::Proportional,
            "NotoColorEmoji.ttf" },
    };
    for (const auto& [family, weight, spacing, file] : cases) {
        SCOPED_TRACE(family);
        auto found = platform::find_font(family, weight, spacing);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->path.filename(), file);
        EXPECT_TRUE(std::filesystem::exists(found->path));
    }
}

TEST(Fonts, GivesTheFaceWithinACollection)
{
    auto cjk = platform::find_font("Noto Sans CJK SC");
    ASSERT_TRUE(cjk);
    EXPECT_EQ(cjk->path.extension(), ".ttc");
    auto japanese = platform::find_font("Noto Sans CJK JP");
    ASSERT_TRUE(japanese);
    // Both languages share one .ttc file, so the path alone does not identify the font; face_index
    // tells the faces apart.
    EXPECT_EQ(japanese->path, cjk->path);
    EXPECT_NE(japanese->face_index, cjk->face_index);
}

TEST(Fonts, ASubstituteFamilyIsNotAMatch)
{
    EXPECT_FALSE(platform::find_font_file("No Such Family 42"));
    // The family may exist, but without a monospace face it is no match.
    EXPECT_FALSE(
        platform::find_font_file("DejaVu Serif", FontWeight::Regular, FontSpacing::Monospace));
    // A generic name is accepted although no font needs to bear it.
    EXPECT_TRUE(platform::find_font_file("sans-serif"));
}
