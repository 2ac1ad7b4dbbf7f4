// Style records and the default style of each widget. A style function takes the theme (and
// the widget's status this frame) and returns the record the draw pass paints with.
#pragma once

#include <functional>
#include <optional>
#include "toolkit/geometry.h"
#include "toolkit/theme.h"

namespace toolkit {

// Corner radii in clockwise order from the top left. Values may exceed what a box can hold; the
// paint code limits them to half the shorter side when drawing.
struct Radius {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;

    constexpr Radius() = default;
    // Deliberately usable as an implicit conversion: it lets a plain number stand for four equal
    // corners, as in `Radius radius = 2` or the last item of a border list such as `{ colour, 1, 4
    // }`.
    constexpr Radius(float all)
        : top_left(all)
        , top_right(all)
        , bottom_right(all)
        , bottom_left(all)
    {
    }
    constexpr Radius(float tl, float tr, float br, float bl)
        : top_left(tl)
        , top_right(tr)
        , bottom_right(br)
        , bottom_left(bl)
    {
    }
    bool operator==(const Radius&) const = default;
};

// The defaults paint no border, as stroke_box returns early on a zero width or alpha. The radius
// also shapes the background and shadow, so it counts even without a visible border.
struct Border {
    Color color = transparent;
    float width = 0;
    Radius radius;
    bool operator==(const Border&) const = default;
};

// The default transparent colour switches the shadow off, whatever the offset and blur.
struct Shadow {
    Color color = transparent;
    Point offset;
    // The shadow reaches half this distance beyond the offset box on each side: a blur of 8
    // reaches 4.
    float blur_radius = 0;
    bool operator==(const Shadow&) const = default;
};

struct ContainerStyle {
    std::optional<Color> text_color; // absent: the content keeps the inherited colour
    // Absent means that no fill is painted, and what lies behind shows through.
    std::optional<Color> background;
    Border border;
    Shadow shadow;
    bool snap = false; // round the rectangle to whole pixels
    bool operator==(const ContainerStyle&) const = default;
};

struct TextStyle {
    std::optional<Color> color; // absent: the inherited colour
};

// The values exclude one another, so whoever computes the status must choose one when, for
// example, a disabled button is under the pointer.
enum class ButtonStatus : std::uint8_t { Active, Hovered, Pressed, Disabled };

struct ButtonStyle {
    std::optional<Color> background;
    // Not optional, unlike a container's: a button style states its own text colour rather than
    // inheriting one.
    Color text_color = black;
    Border border;
    Shadow shadow;
    bool snap = false;
    bool operator==(const ButtonStyle&) const = default;
};

// Independent flags, as a radio can be hovered and selected at once.
struct RadioStatus {
    bool hovered = false;
    bool is_selected = false;
};

struct RadioStyle {
    Color background = white;
    Color dot_color = black;
    float border_width = 1;
    Color border_color = black;
    std::optional<Color> text_color;
};

// Flags rather than an enum, because a disabled toggler still has to show whether it is on.
struct TogglerStatus {
    bool hovered = false;
    bool is_toggled = false;
    bool disabled = false;
};

struct TogglerStyle {
    Color background;
    // Both outline widths start at 0, so a style that sets just the two main colours has no
    // outlines.
    float background_border_width = 0;
    Color background_border_color = transparent;
    Color foreground = white;
    float foreground_border_width = 0;
    Color foreground_border_color = transparent;
    std::optional<Color> text_color;
};

struct CheckboxStatus {
    bool hovered = false;
    bool is_checked = false;
    bool disabled = false;
};

struct CheckboxStyle {
    Color background = white;
    Color icon_color = black;
    // Carries the corner radius as well as the outline; the default has neither.
    Border border;
    std::optional<Color> text_color;
};

// Opened is a status of its own, so a list can stay highlighted while the pointer is elsewhere.
enum class PickListStatus : std::uint8_t { Active, Hovered, Opened };

struct PickListStyle {
    Color text_color = black;
    Color placeholder_color = Color::rgb(0.5f, 0.5f, 0.5f);
    Color handle_color = black;
    Color background = white;
    Border border;
};

struct MenuStyle {
    Color background = white;
    Border border;
    Color text_color = black;
    Color selected_text_color = white;
    Color selected_background = Color::rgb(0.3f, 0.4f, 0.9f);
};

enum class SliderStatus : std::uint8_t { Active, Hovered, Dragged };

// styles::slider fills both parts by position, so the order of the fields matters: swapping
// `width` and `radius` in the rail would still compile, because a number converts to Radius, but
// would exchange their values.
struct SliderStyle {
    struct Rail {
        Color filled; // left of the handle
        Color empty; // right of the handle
        float width = 4;
        Radius radius = 2;
    } rail;
    struct Handle {
        // Measured from the centre, so the default handle is 16 across.
        float radius = 8; // a circular handle
        Color background = white;
        float border_width = 1;
        Color border_color = black;
    } handle;
};

enum class TextInputStatus : std::uint8_t { Active, Hovered, Focused, Disabled };

struct TextInputStyle {
    Color background = white;
    Border border;
    Color placeholder = Color::rgb(0.5f, 0.5f, 0.5f);
    Color value = black;
    // Translucent by default, at an alpha of 0.35, so what lies beneath the selection shows
    // through.
    Color selection = Color::rgba(0.3f, 0.5f, 1, 0.35f);
};

struct ProgressBarStyle {
    Color background;
    Color bar;
    Border border;
};

// The defaults hide the rail and draw a half-grey, slightly translucent scroller, which can lie
// over content of any colour.
struct ScrollbarStyle {
    Color rail = transparent;
    Color scroller = Color::rgba(0.5f, 0.5f, 0.5f, 0.6f);
    Radius radius = 3;
};

using ContainerStyleFn = std::function<ContainerStyle(const Theme&)>;
using TextStyleFn = std::function<TextStyle(const Theme&)>;
using ButtonStyleFn = std::function<ButtonStyle(const Theme&, ButtonStatus)>;
using RadioStyleFn = std::function<RadioStyle(const Theme&, RadioStatus)>;
using TogglerStyleFn = std::function<TogglerStyle(const Theme&, TogglerStatus)>;
using CheckboxStyleFn = std::function<CheckboxStyle(const Theme&, CheckboxStatus)>;
using PickListStyleFn = std::function<PickListStyle(const Theme&, PickListStatus)>;
using MenuStyleFn = std::function<MenuStyle(const Theme&)>;
using SliderStyleFn = std::function<SliderStyle(const Theme&, SliderStatus)>;
using TextInputStyleFn = std::function<TextInputStyle(const Theme&, TextInputStatus)>;
using ProgressBarStyleFn = std::function<ProgressBarStyle(const Theme&)>;
using ScrollbarStyleFn = std::function<ScrollbarStyle(const Theme&, bool hovered)>;

// The toolkit's defaults, drawn from the theme's extended palette.
namespace styles {
    ContainerStyle transparent_container(const Theme&);
    // A box in the background's weak shade, as for tool tips.
    ContainerStyle rounded_box(const Theme&);
    // Hovering takes the strong primary shade; Disabled fades both background and text.
    ButtonStyle primary_button(const Theme&, ButtonStatus);
    ButtonStyle text_button(const Theme&, ButtonStatus);
    RadioStyle radio(const Theme&, RadioStatus);
    TogglerStyle toggler(const Theme&, TogglerStatus);
    CheckboxStyle checkbox(const Theme&, CheckboxStatus);
    // Hovered and Opened give the same record: both take the primary border.
    PickListStyle pick_list(const Theme&, PickListStatus);
    MenuStyle menu(const Theme&);
    // The handle goes from the strong to the base to the weak primary shade as the status goes
    // from Active to Hovered to Dragged.
    SliderStyle slider(const Theme&, SliderStatus);
    // Status changes the border alone, except for Disabled, which keeps the resting border and
    // changes the background and value.
    TextInputStyle text_input(const Theme&, TextInputStatus);
    // A plain flag is enough here, as only the scroller's shade depends on it.
    ScrollbarStyle scrollbar(const Theme&, bool hovered);
    ProgressBarStyle progress_bar(const Theme&);
}

}
