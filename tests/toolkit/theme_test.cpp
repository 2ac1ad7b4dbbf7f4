/*
 * Expands small palettes into full sets of shades and checks the outcome: base shades keep the
 * palette's colours, other shades stay in order, and text remains legible. Shades beyond the base
 * are judged mostly by contrast ratio, so their exact mixing can change within those bounds. The
 * last test pins the byte order and clamping of packed colours.
 */
#include "toolkit/theme.h"

#include <gtest/gtest.h>

using namespace toolkit;

namespace {
const Palette light_palette { Color::from_hex(0xFFFFFF), Color::from_hex(0x000000),
    Color::from_hex(0xEBF9FF), Color::from_hex(0x6EAED5), Color::from_hex(0x000000),
    Color::from_hex(0x000000) };
const Palette dark_palette { Color::from_hex(0x466375), Color::from_hex(0xFFFFFF),
    Color::from_hex(0xEBF9FF), Color::from_hex(0x6EAED5), Color::from_hex(0x000000),
    Color::from_hex(0x000000) };
}

TEST(Theme, BaseShadesAreThePaletteColours)
{
    Theme theme = Theme::custom("Theme", dark_palette);
    const ExtendedPalette& e = theme.extended_palette();
    EXPECT_EQ(theme.name(), "Theme");
    EXPECT_EQ(e.background.base.color, dark_palette.background);
    EXPECT_EQ(e.background.base.text, dark_palette.text);
    EXPECT_EQ(e.primary.base.color, dark_palette.primary);
    EXPECT_EQ(e.success.base.color, dark_palette.success);
    EXPECT_TRUE(e.is_dark);
    EXPECT_FALSE(Theme::custom("Theme", light_palette).extended_palette().is_dark);
}

TEST(Theme, BackgroundShadesGrowInContrastOnLightAndDark)
{
    for (const Palette& palette : { light_palette, dark_palette }) {
        const BackgroundShades& b = ExtendedPalette::generate(palette).background;
        Color base = b.base.color;
        float previous = 1;
        // Equal colours have a contrast ratio of 1, so starting here demands that even the weakest
        // shade differs from the base.
        for (const Pair* shade :
            { &b.weakest, &b.weaker, &b.weak, &b.neutral, &b.strong, &b.stronger, &b.strongest }) {
            float c = contrast(base, shade->color);
            EXPECT_GT(c, previous);
            previous = c;
        }
    }
}

TEST(Theme, PairTextStaysReadable)
{
    // Black text on the dark success colour of a dark theme reads badly, so the pair swaps it.
    Palette palette = light_palette;
    palette.success = Color::rgb(0.1f, 0.1f, 0.3f);
    const ExtendedPalette e = ExtendedPalette::generate(palette);
    EXPECT_EQ(e.success.base.text, white);
    EXPECT_EQ(e.primary.base.text, black);
    // 4.5 is the WCAG AA minimum for normal-sized text.
    EXPECT_GE(contrast(e.success.strong.color, e.success.strong.text), 4.5f);
}

TEST(Theme, WeakShadesLeanTowardsTheBackground)
{
    const ExtendedPalette e = ExtendedPalette::generate(dark_palette);
    EXPECT_LT(contrast(e.success.weak.color, dark_palette.background),
        contrast(e.success.base.color, dark_palette.background));
    EXPECT_NE(e.success.strong.color, e.success.base.color);
}

TEST(Colour, PacksAsImGuiExpects)
{
    // Red sits in the lowest byte and alpha in the highest, hence 33 22 11 read backwards.
    EXPECT_EQ(Color::rgb8(0x11, 0x22, 0x33).packed(), 0xFF332211u);
    // Channels are clamped before packing: 2 becomes FF and -1 becomes 00. Alpha 0.5 is 127.5 of
    // 255 and rounds up to 0x80.
    EXPECT_EQ(Color::rgba(2, -1, 0, 0.5f).packed(), 0x800000FFu);
}
