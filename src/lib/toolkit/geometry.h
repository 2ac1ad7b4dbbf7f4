// Points, sizes, rectangles, colours and the lengths that layouts are written in.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace toolkit {

// Marks an axis without a maximum. Being infinity, it stays unbounded when padding is subtracted
// from it, gives way to a finite value in std::min(), and is recognised with std::isinf().
inline constexpr float unbounded = std::numeric_limits<float>::infinity();

struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(Point other) const { return { x + other.x, y + other.y }; }
    Point operator-(Point other) const { return { x - other.x, y - other.y }; }
};

struct Size {
    float width = 0;
    float height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    bool operator==(const Rect&) const = default;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    Point center() const { return { x + w / 2, y + h / 2 }; }
    Size size() const { return { w, h }; }
    // Half-open, so that neighbouring cells never both contain a point on their shared edge.
    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    // The comparisons are strict, so rectangles that merely touch do not intersect: x 0 with w 10
    // and x 10 with w 5 fail at 10 < 10.
    bool intersects(const Rect& other) const
    {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
    Rect translated(float dx, float dy) const { return { x + dx, y + dy, w, h }; }
    // Rectangles apart from each other give a zero side instead of a negative one: spans 0 to 10
    // and 15 to 20 have left 15 and right 10, so the width is max(0, -5) = 0.
    Rect intersection(const Rect& other) const
    {
        float left = std::max(x, other.x), top = std::max(y, other.y);
        float r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
        return { left, top, std::max(0.f, r - left), std::max(0.f, b - top) };
    }
};

// Channels in 0..1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    bool operator==(const Color&) const = default;
    static constexpr Color rgb(float r, float g, float b) { return { r, g, b, 1 }; }
    static constexpr Color rgba(float r, float g, float b, float a) { return { r, g, b, a }; }
    // The colour channels run from 0 to 255 but alpha is already in 0..1. Values outside those
    // ranges are not clamped.
    static constexpr Color rgb8(int r, int g, int b, float a = 1)
    {
        return { r / 255.f, g / 255.f, b / 255.f, a };
    }
    // Reads 0xRRGGBB and gives an opaque colour: 0xff8000 becomes 255, 128, 0, that is 1, about
    // 0.5 and 0. Bits above the lowest 24 are ignored.
    static constexpr Color from_hex(std::uint32_t rgb)
    {
        return rgb8(int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff));
    }
    Color with_alpha(float alpha) const { return { r, g, b, alpha }; }
    // ImGui's packed ABGR form.
    std::uint32_t packed() const;
};

inline constexpr Color transparent { 0, 0, 0, 0 };
inline constexpr Color black { 0, 0, 0, 1 };
inline constexpr Color white { 1, 1, 1, 1 };

struct Padding {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;

    constexpr Padding() = default;
    // Not explicit, so a plain number can stand where a Padding is expected.
    constexpr Padding(float all)
        : top(all)
        , right(all)
        , bottom(all)
        , left(all)
    {
    }
    // Vertical comes first: Padding(4, 8) puts 4 above and below, and 8 on the left and right.
    constexpr Padding(float vertical, float horizontal)
        : top(vertical)
        , right(horizontal)
        , bottom(vertical)
        , left(horizontal)
    {
    }
    // The sides go clockwise from the top.
    constexpr Padding(float top_, float right_, float bottom_, float left_)
        : top(top_)
        , right(right_)
        , bottom(bottom_)
        , left(left_)
    {
    }
    bool operator==(const Padding&) const = default;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Fixed(px), Shrink (to the content), Fill (the space the parent offers), FillPortion(n)
// (a share of what siblings leave, in proportion to n; Fill is portion 1).
struct Length {
    enum class Kind : std::uint8_t { Shrink, Fill, Fixed };
    Kind kind = Kind::Shrink;
    float value = 0; // pixels when Fixed, the portion when Fill

    constexpr Length() = default;
    // Not explicit, so a plain number given as a length means that many pixels.
    constexpr Length(float pixels)
        : kind(Kind::Fixed)
        , value(pixels)
    {
    }
    constexpr Length(Kind kind_, float value_)
        : kind(kind_)
        , value(value_)
    {
    }
    bool operator==(const Length&) const = default;
    bool is_fill() const { return kind == Kind::Fill; }
    // Zero for other kinds, so that a pixel value can never be taken for a share.
    float portion() const { return kind == Kind::Fill ? value : 0; }
};

inline constexpr Length shrink { Length::Kind::Shrink, 0 };
inline constexpr Length fill { Length::Kind::Fill, 1 };
constexpr Length fixed(float pixels)
{
    return { Length::Kind::Fixed, pixels };
}
// Beside a plain fill, fill_portion(2) gets twice as much: 300 free pixels are split into 100 and
// 200.
constexpr Length fill_portion(int portion)
{
    return { Length::Kind::Fill, float(portion) };
}

enum class Alignment : std::uint8_t { Start, Center, End };

}
