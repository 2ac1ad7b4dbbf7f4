/*
 * Holds the look of the program's widgets as functions from a theme, and for controls a status, to
 * a style value. Most are thin: they pass fixed colours to box for containers, or to flat and
 * hover_button for buttons. Styles that need a parameter return a lambda that captures it and is
 * given the theme later. The functions keep no state, so they can be called in any order and as
 * often as the toolkit likes.
 */
#include "views/styles.h"

namespace views {
namespace {
    using toolkit::Border;
    using toolkit::Radius;
    using toolkit::Shadow;

    // Channels run from 0 to 1 here, while Color::rgb8, used further down, takes 0 to 255.
    constexpr Color rgb(float r, float g, float b)
    {
        return Color::rgb(r, g, b);
    }

    // A box with a plain background. Its content keeps the theme's text colour unless that
    // would not read on the background (white text on a light card in a dark theme).
    ContainerStyle box(const Theme& theme, Color background, Border border = {}, Shadow shadow = {},
        std::optional<Color> text = std::nullopt)
    {
        ContainerStyle style;
        style.background = background;
        style.border = border;
        style.shadow = shadow;
        style.snap = true;
        // A text colour given by the caller is used as it is, without the check against the
        // background. A caller that passes one must pick a pair that reads well.
        if (text) {
            style.text_color = text;
        } else {
            // When the theme's own colour reads well, text_color stays unset and the content goes
            // on with the colour it would have had anyway.
            Color theme_text = theme.palette().text;
            Color shown = toolkit::readable(background, theme_text);
            if (!(shown == theme_text))
                style.text_color = shown;
        }
        return style;
    }

    Border edge(Color color, float width, float radius)
    {
        return { color, width, Radius(radius) };
    }
    // A border of no width that is there only to carry the corner radius.
    Border rounded(float radius)
    {
        return { toolkit::transparent, 0, Radius(radius) };
    }

    // Takes no status, so a button styled with this alone looks the same hovered, pressed or
    // disabled.
    ButtonStyle flat(Color background, Color text, float radius = 0)
    {
        ButtonStyle style;
        style.background = background;
        style.text_color = text;
        style.border = rounded(radius);
        style.snap = true;
        return style;
    }

    // Only Hovered gets the second colour; pressed and disabled buttons look like normal ones. The
    // text is white in both cases, so both colours must be chosen with white text in mind. Unlike
    // flat, it turns snap off.
    ButtonStyle hover_button(ButtonStatus status, Color normal, Color hovered, float radius)
    {
        ButtonStyle style
            = flat(status == ButtonStatus::Hovered ? hovered : normal, toolkit::white, radius);
        style.snap = false;
        return style;
    }
}

ContainerStyle setup_page_style(const Theme& t)
{
    return box(t, rgb(1, 1, 1));
}
ContainerStyle setup_board_frame_style(const Theme& t)
{
    return box(t, rgb(0.92f, 0.92f, 0.92f), edge(rgb(0.7f, 0.7f, 0.7f), 2, 8));
}
// The colour is captured by value, because the returned function is used after this call has
// ended. The same holds for the other functions here that return a lambda.
toolkit::ContainerStyleFn setup_square_style(Color c)
{
    return [c](const Theme& t) { return box(t, c); };
}
// A selected piece is marked by a green border of width 2 in place of a grey one of width 1,
// besides the background the caller picks; the corner radius stays 8.
toolkit::ContainerStyleFn palette_piece_style(Color c, bool selected)
{
    return [c, selected](const Theme& t) {
        return box(
            t, c, selected ? edge(rgb(0.2f, 0.6f, 0.2f), 2, 8) : edge(rgb(0.8f, 0.8f, 0.8f), 1, 8));
    };
}
toolkit::ContainerStyleFn eraser_style(Color c)
{
    return [c](const Theme& t) { return box(t, c, rounded(8)); };
}
// The black here is only the style's text colour: side_button gives its label a colour of its own,
// white when chosen.
toolkit::ButtonStyleFn side_to_move_button_style(Color c)
{
    return [c](const Theme&, ButtonStatus) { return flat(c, toolkit::black, 6); };
}
ButtonStyle apply_button_style(const Theme&, ButtonStatus)
{
    return flat(rgb(0.1f, 0.6f, 0.1f), toolkit::white, 6);
}
ButtonStyle cancel_button_style(const Theme&, ButtonStatus)
{
    return flat(rgb(0.8f, 0.3f, 0.3f), toolkit::white, 6);
}

ContainerStyle report_background_style(const Theme& t)
{
    return box(t, rgb(0.92f, 0.94f, 0.96f));
}
ContainerStyle report_card_style(const Theme& t)
{
    return box(t, rgb(0.95f, 0.96f, 0.98f), edge(rgb(0.8f, 0.8f, 0.9f), 1, 10));
}
ButtonStyle generate_report_button_style(const Theme&, ButtonStatus)
{
    // Dark enough for white text to read (4.5 : 1 and more).
    return flat(rgb(0.08f, 0.45f, 0.74f), toolkit::white, 6);
}
ButtonStyle close_dashboard_button_style(const Theme&, ButtonStatus)
{
    return flat(rgb(0.8f, 0.2f, 0.2f), toolkit::white, 8);
}
ContainerStyle report_box_style(const Theme& t)
{
    return box(t, rgb(0.98f, 0.98f, 0.98f), edge(rgb(0.9f, 0.9f, 0.9f), 1, 6));
}
// The shadow is black at a tenth of full opacity, moved 4 down and blurred by 12, which lifts the
// white card off the pale report background.
ContainerStyle report_trend_card_style(const Theme& t)
{
    return box(t, rgb(1, 1, 1), edge(rgb(0.85f, 0.85f, 0.85f), 1, 12),
        { Color::rgba(0, 0, 0, 0.1f), { 0, 4 }, 12 });
}
ContainerStyle report_phase_box_style(const Theme& t)
{
    return box(t, rgb(0.96f, 0.98f, 1.0f), edge(rgb(0.7f, 0.8f, 1.0f), 1, 10));
}
// The thin black edge sets the pale bar off from the light boxes around it; the dark bar below
// does without one.
ContainerStyle report_white_bar_style(const Theme& t)
{
    return box(t, rgb(0.9f, 0.9f, 0.9f), edge(toolkit::black, 1, 3));
}
ContainerStyle report_black_bar_style(const Theme& t)
{
    return box(t, rgb(0.2f, 0.2f, 0.2f), rounded(3));
}
// The swatches repeat the backgrounds of the two bars, 0.9 and 0.2 grey. Change a bar and its
// swatch together, or the two no longer match.
ContainerStyle report_white_swatch_style(const Theme& t)
{
    return box(t, rgb(0.9f, 0.9f, 0.9f), edge(toolkit::black, 1, 2));
}
ContainerStyle report_black_swatch_style(const Theme& t)
{
    return box(t, rgb(0.2f, 0.2f, 0.2f));
}
ContainerStyle report_view_card_style(const Theme& t)
{
    return box(t, rgb(0.98f, 0.98f, 0.98f), edge(rgb(0.85f, 0.85f, 0.85f), 1, 8));
}
// Shares the dimming of update_backdrop_style, so a change there shows in both places.
ContainerStyle backdrop_style(const Theme& t)
{
    return update_backdrop_style(t);
}

// The control center is dark in each theme. box gets no text colour here, so a theme with dark
// text has it replaced by one that reads on this background.
ContainerStyle control_center_panel_style(const Theme& t)
{
    return box(t, rgb(0.14f, 0.15f, 0.17f), edge(rgb(0.3f, 0.3f, 0.35f), 1, 8),
        { Color::rgba(0, 0, 0, 0.6f), { 3, 5 }, 12 });
}
ContainerStyle control_center_section_style(const Theme& t)
{
    return box(t, rgb(0.18f, 0.19f, 0.22f), edge(rgb(0.25f, 0.26f, 0.3f), 1, 8));
}
ContainerStyle control_center_header_style(const Theme& t)
{
    return box(t, rgb(0.12f, 0.13f, 0.15f), rounded(8));
}

// The three result styles pass their own text colour, a dark shade of the background's hue, and so
// skip the check in box.
ContainerStyle result_win_style(const Theme& t)
{
    return box(t, rgb(0.82f, 0.94f, 0.82f), rounded(4), {}, rgb(0.12f, 0.45f, 0.12f));
}
ContainerStyle result_loss_style(const Theme& t)
{
    return box(t, rgb(0.96f, 0.85f, 0.85f), rounded(4), {}, rgb(0.75f, 0.15f, 0.15f));
}
ContainerStyle result_draw_style(const Theme& t)
{
    return box(t, rgb(0.9f, 0.9f, 0.92f), rounded(4), {}, rgb(0.3f, 0.3f, 0.3f));
}
// Compares the whole string with the PGN results, so a stray space would not match. The view is
// White's: "1-0" is the win and "0-1" the loss. Everything else, such as "1/2-1/2", "*" or an
// empty string, gets the draw style.
toolkit::ContainerStyleFn result_style(const std::string& result)
{
    if (result == "1-0")
        return result_win_style;
    if (result == "0-1")
        return result_loss_style;
    return result_draw_style;
}

ButtonStyle plain_square_button_style(const Theme&, ButtonStatus)
{
    return flat(Color::rgb8(245, 245, 245), square_text);
}
// Dark squares take the palette's success colour and light ones its primary colour, so the board's
// colours come with the theme passed in.
ButtonStyle dark_square_button_style(const Theme& t, ButtonStatus)
{
    return flat(t.palette().success, square_text);
}
ButtonStyle light_square_button_style(const Theme& t, ButtonStatus)
{
    return flat(t.palette().primary, square_text);
}
// The container version of dark_square_button_style. Colours must stay equal in both, or a board
// would look different depending on which kind of widget its squares are. The text colour is
// passed explicitly so that box does not replace it.
ContainerStyle dark_square_style(const Theme& t)
{
    return box(t, t.palette().success, {}, {}, square_text);
}
ContainerStyle light_square_style(const Theme& t)
{
    return box(t, t.palette().primary, {}, {}, square_text);
}
// The highlights are fixed colours that ignore the theme, so they are the same on each board.
ButtonStyle dark_highlight_button_style(const Theme&, ButtonStatus)
{
    return flat(dark_highlight, square_text);
}
ButtonStyle light_highlight_button_style(const Theme&, ButtonStatus)
{
    return flat(light_highlight, square_text);
}
ContainerStyle dark_highlight_square_style(const Theme& t)
{
    return box(t, dark_highlight, {}, {}, square_text);
}
ContainerStyle light_highlight_square_style(const Theme& t)
{
    return box(t, light_highlight, {}, {}, square_text);
}
// Gives the same look as a dark square button, and plain_button_style the same as a light one; a
// change to the square colours does not carry over by itself.
ButtonStyle selected_button_style(const Theme& t, ButtonStatus)
{
    return flat(t.palette().success, square_text);
}
ButtonStyle plain_button_style(const Theme& t, ButtonStatus)
{
    return flat(t.palette().primary, square_text);
}

// Built from the extended palette instead of with flat, since background, text and border all
// depend on the status. Border width and radius are set before the switch because the states share
// them.
ButtonStyle panel_button_style(const Theme& theme, ButtonStatus status)
{
    const toolkit::ExtendedPalette& p = theme.extended_palette();
    ButtonStyle style;
    style.border.width = 1;
    style.border.radius = Radius(0.3f);
    // There is no default case, so a compiler that warns about unhandled enum values will point
    // here when a status is added.
    switch (status) {
    case ButtonStatus::Hovered:
        style.background = p.success.strong.color;
        style.text_color = toolkit::white;
        style.border.color = p.primary.weak.color;
        break;
    case ButtonStatus::Disabled:
        style.background = p.background.stronger.color;
        // Dark themes' shade is too dark for the squares' text colour: it turns white.
        style.text_color = toolkit::readable(p.background.stronger.color, square_text);
        style.border.color = p.primary.base.color;
        break;
    // A pressed button looks like one at rest, so pressing a hovered button takes it from the
    // success shade back to the primary one.
    case ButtonStatus::Active:
    case ButtonStatus::Pressed:
        style.background = p.primary.base.color;
        style.text_color = square_text;
        style.border.color = p.success.strong.color;
        break;
    }
    return style;
}
// Hovering makes this button and the paste button lighter, here from 0.35 to 0.48 in blue, while
// the two fetch buttons below get darker.
ButtonStyle open_file_button_style(const Theme&, ButtonStatus s)
{
    return hover_button(s, rgb(0.12f, 0.23f, 0.35f), rgb(0.18f, 0.32f, 0.48f), 6);
}
ButtonStyle paste_button_style(const Theme&, ButtonStatus s)
{
    return hover_button(s, rgb(0.35f, 0.52f, 0.55f), rgb(0.42f, 0.60f, 0.64f), 6);
}
ButtonStyle lichess_fetch_button_style(const Theme&, ButtonStatus s)
{
    return hover_button(s, rgb(0.24f, 0.52f, 0.78f), rgb(0.20f, 0.46f, 0.70f), 8);
}
ButtonStyle chesscom_fetch_button_style(const Theme&, ButtonStatus s)
{
    return hover_button(s, rgb(0.41f, 0.65f, 0.31f), rgb(0.34f, 0.56f, 0.25f), 8);
}
ContainerStyle card_style(const Theme& t)
{
    return box(t, rgb(0.95f, 0.96f, 0.98f), edge(rgb(0.88f, 0.90f, 0.94f), 1, 8));
}
ContainerStyle table_header_style(const Theme& t)
{
    return box(t, rgb(0.88f, 0.90f, 0.93f), edge(rgb(0.80f, 0.82f, 0.85f), 1, 4));
}
// Differs from chesscom_card_style in its tint only, blue here and green there; border width,
// radius and shadow are the same, so the two cards look like a pair.
ContainerStyle lichess_card_style(const Theme& t)
{
    return box(t, rgb(0.92f, 0.96f, 1.0f), edge(rgb(0.85f, 0.90f, 0.98f), 1, 12),
        { Color::rgba(0, 0, 0, 0.04f), { 0, 4 }, 8 });
}
ContainerStyle chesscom_card_style(const Theme& t)
{
    return box(t, rgb(0.94f, 0.98f, 0.94f), edge(rgb(0.88f, 0.94f, 0.88f), 1, 12),
        { Color::rgba(0, 0, 0, 0.04f), { 0, 4 }, 8 });
}
// The theme is not used, so the label is black in each theme and needs a light background behind
// it. Hovering changes only the fill, from white to a barely darker 250.
toolkit::RadioStyle radio_style(const Theme&, toolkit::RadioStatus status)
{
    toolkit::RadioStyle style;
    style.background = status.hovered ? Color::rgb8(250, 250, 250) : toolkit::white;
    style.dot_color = Color::rgb8(233, 76, 98);
    style.border_color = Color::rgb8(233, 76, 98);
    style.border_width = 1.5f;
    style.text_color = toolkit::black;
    return style;
}
// Starts from the look at rest and then changes what the status calls for. A status is one value,
// so at most one of the two conditions applies.
toolkit::PickListStyle picker_style(const Theme& theme, toolkit::PickListStatus status)
{
    const toolkit::ExtendedPalette& p = theme.extended_palette();
    toolkit::PickListStyle style;
    style.background = p.background.base.color;
    style.text_color = p.background.base.text;
    style.placeholder_color = p.background.strong.color;
    style.handle_color = p.background.base.text;
    style.border = { p.success.base.color, 1, Radius(0.3f) };
    if (status == toolkit::PickListStatus::Hovered)
        style.border.color = p.success.strong.color;
    // The border is left at its base colour here; the strong success shade goes to the whole
    // background, with text and handle white to read on it.
    if (status == toolkit::PickListStatus::Opened) {
        style.background = p.success.strong.color;
        style.text_color = toolkit::white;
        style.handle_color = toolkit::white;
    }
    return style;
}
// The selected entry has the same background and white text as the opened picker, so the list and
// its box look like one control.
toolkit::MenuStyle picker_menu_style(const Theme& theme)
{
    const toolkit::ExtendedPalette& p = theme.extended_palette();
    toolkit::MenuStyle style;
    style.background = p.background.base.color;
    style.text_color = p.background.base.text;
    style.border = { p.success.base.color, 1, Radius(4) };
    style.selected_background = p.success.strong.color;
    style.selected_text_color = toolkit::white;
    return style;
}
toolkit::SliderStyle slider_style(const Theme& theme, toolkit::SliderStatus status)
{
    const toolkit::ExtendedPalette& p = theme.extended_palette();
    toolkit::SliderStyle style;
    // True for each status except SliderStatus::Active, in spite of the name: that one gets the
    // base colours and the others the stronger shade.
    bool active = status != toolkit::SliderStatus::Active;
    style.rail.filled = active ? p.success.strong.color : p.success.base.color;
    style.rail.empty = p.background.strong.color;
    style.rail.width = 5;
    style.rail.radius = Radius(2);
    // A radius of 8 makes the handle 16 across, well over the rail's width of 5, so it stands out
    // on both sides.
    style.handle.radius = 8;
    style.handle.background = active ? p.success.strong.color : p.primary.base.color;
    style.handle.border_width = 2;
    style.handle.border_color = p.success.strong.color;
    return style;
}
toolkit::TextStyleFn text_color_style(Color c)
{
    return [c](const Theme&) { return toolkit::TextStyle { c }; };
}

// Black at 0.7 opacity, so what lies behind stays faintly visible. It does not go through box, and
// the text colour is left unset.
ContainerStyle update_backdrop_style(const Theme&)
{
    ContainerStyle style;
    style.background = Color::rgba(0, 0, 0, 0.7f);
    style.snap = true;
    return style;
}
// The card is white in each theme and only its border follows the palette; box sees to it that the
// text reads on white.
ContainerStyle update_card_style(const Theme& t)
{
    ContainerStyle style = box(t, rgb(1, 1, 1), edge(t.palette().primary, 1, 15),
        { Color::rgba(0, 0, 0, 0.2f), { 0, 5 }, 15 });
    return style;
}
ButtonStyle update_button_style(const Theme&, ButtonStatus status)
{
    // Dark enough for white text to read (4.5 : 1 and more), hovered a shade darker.
    return hover_button(status, rgb(0.2f, 0.46f, 0.7f), rgb(0.16f, 0.4f, 0.62f), 8);
}

}
