// The window theme: six base colours and the shades every default style derives from them.
#pragma once

#include <string>
#include "toolkit/geometry.h"

namespace toolkit {

struct Palette {
    Color background;
    Color text;
    Color primary;
    Color success;
    Color warning;
    Color danger;
    bool operator==(const Palette&) const = default;
};

// A colour and the text colour that reads well on it.
struct Pair {
    Color color;
    Color text;
    bool operator==(const Pair&) const = default;
};

// Background shades step away from the base: towards black on a light background, towards
// white on a dark one, so "stronger" always means more contrast with the base.
struct BackgroundShades {
    Pair base, weakest, weaker, weak, neutral, strong, stronger, strongest;
};

struct Swatch {
    Pair base, weak, strong;
};

struct ExtendedPalette {
    bool is_dark = false;
    BackgroundShades background;
    Swatch primary;
    Swatch secondary;
    Swatch success;
    Swatch warning;
    Swatch danger;

    static ExtendedPalette generate(const Palette&);
};

class Theme {
public:
    Theme(std::string name, const Palette&);
    static Theme custom(std::string name, const Palette& palette)
    {
        return { std::move(name), palette };
    }
    static Theme light();
    static Theme dark();

    const std::string& name() const { return m_name; }
    const Palette& palette() const { return m_palette; }
    const ExtendedPalette& extended_palette() const { return m_extended; }

private:
    std::string m_name;
    Palette m_palette;
    ExtendedPalette m_extended;
};

// Colour arithmetic the palette uses, public because styles want it too.
bool is_dark(Color);
Color mix(Color a, Color b, float factor);
Color darken(Color, float amount);
Color lighten(Color, float amount);
// Darkens a light colour and lightens a dark one.
Color deviate(Color, float amount);
// WCAG contrast ratio, 1 to 21.
float contrast(Color a, Color b);
// `text` when it reads well on `background`, otherwise black or white, whichever reads better.
Color readable(Color background, Color text);

}
