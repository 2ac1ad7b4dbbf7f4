/*
 * Turns the theme's extended palette into the record each widget is painted with. Each function
 * works from its arguments alone and keeps no state, so equal themes and statuses give equal
 * styles. Some build a resting look and then override fields, where a later test acts on the
 * result of an earlier one; others choose their colours directly while filling the record. Fields
 * that are not named keep the defaults of the record types.
 */
#include "toolkit/style.h"

namespace toolkit::styles {

// The empty record has no background and a border of width 0, so nothing is painted, and the
// content keeps its inherited text colour.
ContainerStyle transparent_container(const Theme&)
{
    return {};
}

ContainerStyle rounded_box(const Theme& theme)
{
    const auto& e = theme.extended_palette();
    // The border list reads colour, width, radius: 1 wide with corners of 4.
    return { .text_color = e.background.weak.text,
        .background = e.background.weak.color,
        .border = { e.background.strong.color, 1, 4 } };
}

ButtonStyle primary_button(const Theme& theme, ButtonStatus status)
{
    const auto& p = theme.extended_palette().primary;
    // The border is invisible, yet its radius of 2 still matters: the background is filled with
    // the border's radii.
    ButtonStyle style {
        .background = p.base.color, .text_color = p.base.text, .border = { transparent, 0, 2 }
    };
    switch (status) {
    case ButtonStatus::Active:
    // Pressed shares the resting look, so pressing a hovered button drops the strong shade again.
    case ButtonStatus::Pressed:
        break;
    case ButtonStatus::Hovered:
        style.background = p.strong.color;
        style.text_color = p.strong.text;
        break;
    case ButtonStatus::Disabled:
        style.background = p.base.color.with_alpha(0.5f);
        style.text_color = p.base.text.with_alpha(0.5f);
        break;
    }
    return style;
}

// No status sets a background; feedback comes from the text colour alone, and Pressed looks like
// Active.
ButtonStyle text_button(const Theme& theme, ButtonStatus status)
{
    const auto& e = theme.extended_palette();
    ButtonStyle style { .text_color = e.background.base.text };
    if (status == ButtonStatus::Hovered)
        style.text_color = e.primary.strong.color;
    if (status == ButtonStatus::Disabled)
        style.text_color = e.background.base.text.with_alpha(0.5f);
    return style;
}

// Only hovering changes the record. The dot colour is filled in whether or not the radio is
// selected.
RadioStyle radio(const Theme& theme, RadioStatus status)
{
    const auto& e = theme.extended_palette();
    return { .background = status.hovered ? e.background.weak.color : e.background.base.color,
        .dot_color = e.primary.strong.color,
        .border_width = 1,
        .border_color = e.primary.strong.color };
}

TogglerStyle toggler(const Theme& theme, TogglerStatus status)
{
    const auto& e = theme.extended_palette();
    TogglerStyle style { .background
        = status.is_toggled ? e.primary.strong.color : e.background.strong.color,
        .foreground = status.is_toggled ? e.primary.strong.text : e.background.base.color };
    // Hovering shifts the colour before the disabled step fades it, so a toggler that is both gets
    // the shifted colour at half opacity. The foreground is left as it is.
    if (status.hovered)
        style.background = deviate(style.background, 0.05f);
    if (status.disabled)
        style.background = style.background.with_alpha(0.5f);
    return style;
}

CheckboxStyle checkbox(const Theme& theme, CheckboxStatus status)
{
    const auto& e = theme.extended_palette();
    // The border is primary in both states, so an unchecked box stays visible on a background of
    // its own colour.
    CheckboxStyle style { .background
        = status.is_checked ? e.primary.strong.color : e.background.base.color,
        .icon_color = e.primary.strong.text,
        .border = { e.primary.strong.color, 1, 2 } };
    // Hovering replaces the fill within its own family, primary when checked and background when
    // not, so it does not look like a change of state.
    if (status.hovered)
        style.background = status.is_checked ? e.primary.base.color : e.background.weak.color;
    return style;
}

PickListStyle pick_list(const Theme& theme, PickListStatus status)
{
    const auto& e = theme.extended_palette();
    // The placeholder uses the strong background shade, which sets it apart from a chosen value in
    // the text colour.
    return { .text_color = e.background.weak.text,
        .placeholder_color = e.background.strong.color,
        .handle_color = e.background.weak.text,
        .background = e.background.weak.color,
        .border
        = { status == PickListStatus::Active ? e.background.strong.color : e.primary.strong.color,
            1, 2 } };
}

// Shares its background and text colours with pick_list, so the two match; its corners are square.
MenuStyle menu(const Theme& theme)
{
    const auto& e = theme.extended_palette();
    return { .background = e.background.weak.color,
        .border = { e.background.strong.color, 1, 0 },
        .text_color = e.background.weak.text,
        .selected_text_color = e.primary.strong.text,
        .selected_background = e.primary.strong.color };
}

SliderStyle slider(const Theme& theme, SliderStatus status)
{
    const auto& e = theme.extended_palette();
    Color handle = status == SliderStatus::Active ? e.primary.strong.color
        : status == SliderStatus::Hovered         ? e.primary.base.color
                                                  : e.primary.weak.color;
    SliderStyle style;
    // Filled by position: colours of the filled and empty parts, width 4, radius 2. The radius is
    // half the width, so the ends are fully round.
    style.rail = { e.primary.strong.color, e.secondary.base.color, 4, 2 };
    // A circle of radius 7, 14 across, with no border.
    style.handle = { 7, handle, 0, transparent };
    return style;
}

TextInputStyle text_input(const Theme& theme, TextInputStatus status)
{
    const auto& e = theme.extended_palette();
    TextInputStyle style { .background = e.background.base.color,
        .border = { e.background.strong.color, 1, 2 },
        .placeholder = e.background.strong.color,
        .value = e.background.base.text,
        .selection = e.primary.weak.color };
    if (status == TextInputStatus::Hovered)
        style.border.color = e.background.base.text;
    if (status == TextInputStatus::Focused)
        style.border.color = e.primary.strong.color;
    // A disabled field shows its value in the placeholder colour, so this must read `placeholder`
    // after it is set above.
    if (status == TextInputStatus::Disabled) {
        style.background = e.background.weak.color;
        style.value = style.placeholder;
    }
    return style;
}

ScrollbarStyle scrollbar(const Theme& theme, bool hovered)
{
    const auto& e = theme.extended_palette();
    // The radius is not named and so stays at the record's default of 3.
    return { .rail = e.background.weak.color,
        .scroller = hovered ? e.background.stronger.color : e.background.strong.color };
}

// The transparent border of width 0 only carries the corner radius of 2.
ProgressBarStyle progress_bar(const Theme& theme)
{
    const auto& e = theme.extended_palette();
    return { .background = e.background.strong.color,
        .bar = e.primary.base.color,
        .border = { transparent, 0, 2 } };
}

}
