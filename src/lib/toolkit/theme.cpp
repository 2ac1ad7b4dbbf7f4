/*
 * Turns a theme's six base colours into fill and text pairs. Lightness steps go through HSL and
 * back so that the hue survives, and each resulting fill then has its text colour picked by
 * contrast ratio. The palette is worked out once, when a Theme is constructed, and read from there
 * afterwards.
 */
#include "toolkit/theme.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

    struct Hsl {
        float h, s, l, a;
    };

    // Hue is stored as a fraction of a turn, not in degrees: pure green gives 0 + 2 = 2, then 2 /
    // 6 = 0.333.
    Hsl to_hsl(Color c)
    {
        float max = std::max({ c.r, c.g, c.b }), min = std::min({ c.r, c.g, c.b });
        float l = (max + min) / 2, d = max - min;
        // Greys have no hue, and leaving here keeps d = 0 out of the divisions below.
        if (d <= 0)
            return { 0, 0, l, c.a };
        float s = l > 0.5f ? d / (2 - max - min) : d / (max + min);
        // The 6 keeps the hue from going negative when red leads and blue exceeds green: (1, 0,
        // 0.5) gives -0.5 + 6 = 5.5.
        float h = max == c.r ? (c.g - c.b) / d + (c.g < c.b ? 6 : 0)
            : max == c.g     ? (c.b - c.r) / d + 2
                             : (c.r - c.g) / d + 4;
        return { h / 6, s, l, c.a };
    }

    // One wrap is enough, because the callers shift a hue between 0 and 1 by at most a third.
    float hue_channel(float p, float q, float t)
    {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.f / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5f)
            return q;
        if (t < 2.f / 3)
            return p + (q - p) * (2.f / 3 - t) * 6;
        return p;
    }

    Color from_hsl(Hsl c)
    {
        if (c.s <= 0)
            return { c.l, c.l, c.l, c.a };
        // q is the highest channel and p the lowest, with l halfway between: l 0.5 and s 1 give q
        // 1 and p 0.
        float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s, p = 2 * c.l - q;
        return { hue_channel(p, q, c.h + 1.f / 3), hue_channel(p, q, c.h),
            hue_channel(p, q, c.h - 1.f / 3), c.a };
    }

    float channel_luminance(float v)
    {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    }

    float luminance(Color c)
    {
        return 0.2126f * channel_luminance(c.r) + 0.7152f * channel_luminance(c.g)
            + 0.0722f * channel_luminance(c.b);
    }

    Pair pair(Color color, Color text)
    {
        return { color, readable(color, text) };
    }

    // Text is chosen per shade, so one swatch can mix text colours.
    Swatch swatch(Color base, Color background, Color text)
    {
        return { pair(base, text), pair(mix(base, background, 0.4f), text),
            pair(deviate(base, 0.1f), text) };
    }

}

bool is_dark(Color c)
{
    // With the limit at 0.6 rather than half, mid-tones count as dark: 0x5865F2 weighs about 0.44
    // and gets lightened by deviate().
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b < 0.6f;
}

Color mix(Color a, Color b, float factor)
{
    auto lerp = [factor](float x, float y) { return x + (y - x) * factor; };
    return { lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a) };
}

Color darken(Color c, float amount)
{
    Hsl hsl = to_hsl(c);
    // The amount is an absolute lightness step, not a share of the current one.
    hsl.l = std::max(hsl.l - amount, 0.f);
    return from_hsl(hsl);
}

Color lighten(Color c, float amount)
{
    Hsl hsl = to_hsl(c);
    hsl.l = std::min(hsl.l + amount, 1.f);
    return from_hsl(hsl);
}

Color deviate(Color c, float amount)
{
    return is_dark(c) ? lighten(c, amount) : darken(c, amount);
}

float contrast(Color a, Color b)
{
    float la = luminance(a), lb = luminance(b);
    // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color readable(Color background, Color text)
{
    if (contrast(background, text) >= 4.5f)
        return text;
    return contrast(background, white) >= contrast(background, black) ? white : black;
}

ExtendedPalette ExtendedPalette::generate(const Palette& p)
{
    ExtendedPalette e;
    e.is_dark = toolkit::is_dark(p.background);
    // Each shade starts from the base, not from the shade before it: on white, 0.2 gives lightness
    // 0.8.
    auto shade = [&](float amount) { return pair(deviate(p.background, amount), p.text); };
    e.background = { pair(p.background, p.text), shade(0.03f), shade(0.07f), shade(0.1f),
        shade(0.125f), shade(0.15f), shade(0.175f), shade(0.2f) };
    e.primary = swatch(p.primary, p.background, p.text);
    Color secondary = deviate(p.background, 0.2f);
    e.secondary = swatch(secondary, p.background, p.text);
    e.success = swatch(p.success, p.background, p.text);
    e.warning = swatch(p.warning, p.background, p.text);
    e.danger = swatch(p.danger, p.background, p.text);
    return e;
}

Theme::Theme(std::string name, const Palette& palette)
    : m_name(std::move(name))
    , m_palette(palette)
    , m_extended(ExtendedPalette::generate(palette))
{
}

Theme Theme::light()
{
    return { "Light",
        { Color::from_hex(0xFFFFFF), Color::from_hex(0x000000), Color::from_hex(0x5865F2),
            Color::from_hex(0x12664F), Color::from_hex(0xFFC14E), Color::from_hex(0xC3423F) } };
}

Theme Theme::dark()
{
    return { "Dark",
        { Color::from_hex(0x2B2D31), Color::from_hex(0xFFFFFF), Color::from_hex(0x5865F2),
            Color::from_hex(0x12664F), Color::from_hex(0xFFC14E), Color::from_hex(0xC3423F) } };
}

std::uint32_t Color::packed() const
{
    // Adding 0.5 rounds to nearest, so 0.5 becomes 128.
    auto byte = [](float v) { return std::uint32_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return byte(a) << 24 | byte(b) << 16 | byte(g) << 8 | byte(r);
}

}
