// Drawing the controls: each asks its style for the status it has this frame (hovered, pressed,
// checked, …) and paints itself at its rectangle; labels go through the text drawing.
#include "toolkit/surface_state.h"

#include <algorithm>
#include "toolkit/layout.h"
#include "toolkit/paint.h"

namespace toolkit {

// Paints the box first and the children over it, handing them the style's text color through a
// changed copy of the context.
void Surface::State::draw_button(const Node& node, Rect r, const Ctx& ctx)
{
    // A button without a press handler is disabled whatever the pointer does. One held down looks
    // pressed only while the pointer is over it; dragged off, it goes back to active.
    ButtonStatus status = node.extras().on.press < 0 ? ButtonStatus::Disabled
        : in_chain(node) ? (pressed == node.uid ? ButtonStatus::Pressed : ButtonStatus::Hovered)
                         : ButtonStatus::Active;
    auto* fn = style_of<ButtonStyleFn>(node);
    // The pointer is null when the node's style holds another type or nothing, and a function that
    // is held may itself be empty; the theme's default serves both cases. The other controls
    // choose their style in the same way.
    ButtonStyle style = fn && *fn ? (*fn)(*theme, status) : styles::primary_button(*theme, status);
    paint::styled_box(list, r, style.background, style.border, style.shadow, style.snap);
    Ctx inner = ctx;
    inner.text = style.text_color;
    draw_children(node, inner);
}

void Surface::State::draw_toggler(const Node& node, Rect r, const Ctx& ctx)
{
    TogglerStatus status { in_chain(node), node.flag, node.extras().on.change < 0 };
    auto* fn = style_of<TogglerStyleFn>(node);
    TogglerStyle style = fn && *fn ? (*fn)(*theme, status) : styles::toggler(*theme, status);
    // The track is twice as wide as it is high, and the knob keeps a tenth of the height as its
    // margin. At a size of 20 the track is 40 wide and the knob 16, starting 2 from the left when
    // off and 22 when on.
    float h = node.widget_size, w = 2 * h;
    Rect track { r.x, r.y + (r.h - h) / 2, w, h };
    paint::fill_box(list, track, style.background, h / 2);
    paint::stroke_box(
        list, track, style.background_border_color, style.background_border_width, h / 2);
    float pad = h * 0.1f, knob = h - 2 * pad;
    Rect k { node.flag ? track.right() - pad - knob : track.x + pad, track.y + pad, knob, knob };
    paint::fill_box(list, k, style.foreground, knob / 2);
    paint::stroke_box(
        list, k, style.foreground_border_color, style.foreground_border_width, knob / 2);
    // The label starts after the track and the spacing. Its color is the style's if set, then the
    // node's, then the inherited one.
    if (!node.text.empty())
        draw_label(node, r, r.x + w + node.spacing,
            style.text_color.value_or(node.color.value_or(ctx.text)));
}

void Surface::State::draw_checkbox(const Node& node, Rect r, const Ctx& ctx)
{
    CheckboxStatus status { in_chain(node), node.flag, node.extras().on.change < 0 };
    auto* fn = style_of<CheckboxStyleFn>(node);
    CheckboxStyle style = fn && *fn ? (*fn)(*theme, status) : styles::checkbox(*theme, status);
    float s = node.widget_size;
    Rect box { r.x, r.y + (r.h - s) / 2, s, s };
    paint::styled_box(list, box, style.background, style.border, {}, false);
    if (node.flag) {
        // The tick is two strokes given as shares of the box, so it scales with the size: for 20
        // it runs from (4.4, 10.4) down to (8.4, 14.4) and up to (15.6, 6).
        ImVec2 a { box.x + s * 0.22f, box.y + s * 0.52f },
            b { box.x + s * 0.42f, box.y + s * 0.72f }, c { box.x + s * 0.78f, box.y + s * 0.3f };
        list->AddLine(a, b, style.icon_color.packed(), s * 0.14f);
        list->AddLine(b, c, style.icon_color.packed(), s * 0.14f);
    }
    if (!node.text.empty())
        draw_label(node, r, r.x + s + node.spacing,
            style.text_color.value_or(node.color.value_or(ctx.text)));
}

void Surface::State::draw_radio(const Node& node, Rect r, const Ctx& ctx)
{
    RadioStatus status { in_chain(node), node.flag };
    auto* fn = style_of<RadioStyleFn>(node);
    RadioStyle style = fn && *fn ? (*fn)(*theme, status) : styles::radio(*theme, status);
    float s = node.widget_size;
    Point c { r.x + s / 2, r.y + r.h / 2 };
    // Zero segments lets ImGui choose the number from the radius.
    list->AddCircleFilled(v(c), s / 2, style.background.packed(), 0);
    // ImGui centres a stroke on its radius, so the radius shrinks by half the border to keep the
    // outer edge at s / 2. With a size of 20 and a border of 2 it is 9, and the ring covers 8 to
    // 10.
    if (style.border_width > 0)
        list->AddCircle(v(c), s / 2 - style.border_width / 2, style.border_color.packed(), 0,
            style.border_width);
    if (node.flag)
        list->AddCircleFilled(v(c), s / 4, style.dot_color.packed(), 0);
    if (!node.text.empty())
        draw_label(node, r, r.x + s + node.spacing,
            style.text_color.value_or(node.color.value_or(ctx.text)));
}

// -- The pick list and its menu -------------------------------------------------------------

PickListStyle Surface::State::pick_list_style(const Node& node, PickListStatus status) const
{
    auto* fn = style_of<PickListStyleFn>(node);
    return fn && *fn ? (*fn)(*theme, status) : styles::pick_list(*theme, status);
}

void Surface::State::draw_pick_list(const Node& node, Rect r)
{
    // An open menu outranks the pointer, so the list keeps its opened look while the pointer is
    // elsewhere.
    PickListStatus status = menu.owner == node.uid ? PickListStatus::Opened
        : in_chain(node)                           ? PickListStatus::Hovered
                                                   : PickListStatus::Active;
    PickListStyle style = pick_list_style(node, status);
    paint::styled_box(list, r, style.background, style.border, {}, false);
    // An index below zero or past the last option counts as no choice and shows the placeholder:
    // with three options, 3 is already out of range.
    bool chosen = node.extras().selected >= 0
        && std::size_t(node.extras().selected) < node.extras().options.size();
    // The index was checked against options but reads shown_options, so the two must have the same
    // length and order.
    const std::string& label = chosen
        ? node.extras().shown_options[std::size_t(node.extras().selected)]
        : node.extras().shown_placeholder;
    ImFont* f = font(node);
    float y = r.y + (r.h - node.text_size) / 2;
    // The clip ends one text size before the right edge, so a long label is cut there instead of
    // running out of the box.
    ImGui::PushClipRect(v({ r.x, r.y }), v({ r.right() - node.text_size, r.bottom() }), true);
    paint::text(list, f, node.text_size, { r.x + node.padding.left, y },
        chosen ? style.text_color : style.placeholder_color, label);
    ImGui::PopClipRect();
    // The handle: a small downward triangle at the right.
    float s = node.text_size * 0.35f, cx = r.right() - node.padding.right - s, cy = r.y + r.h / 2;
    // Half the width is 0.35 of the text size, so size 16 gives a triangle 11.2 wide and 5.6 high
    // whose right corner touches the right padding.
    list->AddTriangleFilled({ cx - s, cy - s / 2 }, { cx + s, cy - s / 2 }, { cx, cy + s / 2 },
        style.handle_color.packed());
}

void Surface::State::draw_menu()
{
    // With no menu open the owner is 0, for which the lookup gives null; the same happens when the
    // owner's uid is no longer indexed. Either way nothing is drawn.
    const Node* owner = node(menu.owner);
    if (!owner)
        return;
    auto* fn = std::any_cast<MenuStyleFn>(&owner->extras().menu_style);
    MenuStyle style = fn && *fn ? (*fn)(*theme) : styles::menu(*theme);
    Rect m = menu_rect(*owner);
    paint::styled_box(list, m, style.background, style.border, {}, false);
    // The clip replaces the current one instead of being cut by it, since the menu may reach
    // outside its owner's surroundings.
    ImGui::PushClipRect(v({ m.x, m.y }), v({ m.right(), m.bottom() }), false);
    ImFont* f = font(*owner);
    for (std::size_t i = 0; i < owner->extras().options.size(); ++i) {
        Rect item = option_rect(*owner, i);
        // Rows scrolled fully out of the menu are skipped.
        if (!item.intersects(m))
            continue;
        // The hovered row is lit, and the selected one stands in only while none is hovered, so at
        // most one row is lit: hovered 2 with selected 0 lights row 2 alone.
        bool lit
            = int(i) == menu.hovered || (menu.hovered < 0 && int(i) == owner->extras().selected);
        if (lit)
            paint::fill_box(list, item, style.selected_background, 0);
        paint::text(list, f, owner->text_size,
            { item.x + owner->padding.left, item.y + (item.h - owner->text_size) / 2 },
            lit ? style.selected_text_color : style.text_color, owner->extras().shown_options[i]);
    }
    ImGui::PopClipRect();
}

// -- Bars -----------------------------------------------------------------------------------

void Surface::State::draw_slider(const Node& node, Rect r)
{
    // A drag is told by uid and not by the pointer's place, so the look lasts when the pointer
    // leaves the slider.
    SliderStatus status = slider == node.uid ? SliderStatus::Dragged
        : in_chain(node)                     ? SliderStatus::Hovered
                                             : SliderStatus::Active;
    auto* fn = style_of<SliderStyleFn>(node);
    SliderStyle style = fn && *fn ? (*fn)(*theme, status) : styles::slider(*theme, status);
    float handle = 8;
    const NodeExtras& range = node.extras();
    double span = range.max - range.min;
    // An empty range would divide by zero, so it puts the handle at the start. A reversed range
    // still works: from 10 to 0, the value 5 gives -5 / -10 = 0.5.
    float t = span != 0 ? float(std::clamp((range.value - range.min) / span, 0.0, 1.0)) : 0;
    // The handle's centre stays 8 inside both ends, whatever radius the style draws. In a width of
    // 116 its travel is 100, so a quarter of the range puts it at r.x + 33.
    float x = r.x + handle + t * std::max(0.f, r.w - 2 * handle);
    float cy = r.y + r.h / 2, rw = style.rail.width;
    paint::fill_box(list, { r.x, cy - rw / 2, x - r.x, rw }, style.rail.filled, style.rail.radius);
    paint::fill_box(
        list, { x, cy - rw / 2, r.right() - x, rw }, style.rail.empty, style.rail.radius);
    float hr = style.handle.radius;
    // Drawn after both parts of the rail, so the handle covers the place where they meet.
    list->AddCircleFilled({ x, cy }, hr, style.handle.background.packed(), 0);
    if (style.handle.border_width > 0)
        list->AddCircle({ x, cy }, hr - style.handle.border_width / 2,
            style.handle.border_color.packed(), 0, style.handle.border_width);
}

void Surface::State::draw_progress_bar(const Node& node, Rect r)
{
    auto* fn = style_of<ProgressBarStyleFn>(node);
    ProgressBarStyle style = fn && *fn ? (*fn)(*theme) : styles::progress_bar(*theme);
    paint::fill_box(list, r, style.background, style.border.radius);
    const NodeExtras& range = node.extras();
    double span = range.max - range.min;
    // Unlike the slider, a reversed range counts as empty here. For 0 to 50, the value 20 gives
    // 0.4, which fills 80 of a bar 200 wide.
    float share = span > 0 ? float(std::clamp((range.value - range.min) / span, 0.0, 1.0)) : 0;
    if (share > 0)
        paint::fill_box(list, { r.x, r.y, r.w * share, r.h }, style.bar, style.border.radius);
    // The border comes last so that the filled part does not cover it.
    paint::stroke_box(list, r, style.border.color, style.border.width, style.border.radius);
}

void Surface::State::draw_scrollbar(const Node& node, Rect r)
{
    bool horizontal = node.flag;
    float view = horizontal ? r.w : r.h,
          content = horizontal ? node.content.width : node.content.height;
    // Half a pixel of overflow does not bring up a bar. Leaving here also keeps content - view
    // above zero for the division below.
    if (content <= view + 0.5f)
        return;
    // While its thumb is dragged, the bar keeps the hovered look even with the pointer away from
    // it.
    bool hovered = over_scrollbar(node, mouse) || thumb.uid == node.uid;
    ScrollbarStyle style = styles::scrollbar(*theme, hovered);
    Point o = offset_of(node);
    // The thumb is to the view as the view is to the content, but at least 20 long. View 200 and
    // content 800 give a length of 50 and a track of 150, so an offset of 300 out of 600 puts it
    // at 75. When the minimum applies the track shrinks with it, so the thumb still ends at the
    // bar's end.
    float len = std::max(20.f, view * view / content), track = view - len;
    float pos = track * ((horizontal ? o.x : o.y) / (content - view));
    // The bar is drawn at 60 percent of its width until hovered, and stays against the right or
    // bottom edge.
    float bar = hovered ? scrollbar_width : scrollbar_width * 0.6f;
    if (horizontal) {
        paint::fill_box(list, { r.x, r.bottom() - bar, r.w, bar }, style.rail, style.radius);
        paint::fill_box(
            list, { r.x + pos, r.bottom() - bar, len, bar }, style.scroller, style.radius);
    } else {
        paint::fill_box(list, { r.right() - bar, r.y, bar, r.h }, style.rail, style.radius);
        paint::fill_box(
            list, { r.right() - bar, r.y + pos, bar, len }, style.scroller, style.radius);
    }
}

}
