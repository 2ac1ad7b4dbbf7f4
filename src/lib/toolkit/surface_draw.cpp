// The surface's draw pass: one function per element kind, the containers that hold others
// here, and the overlays drawn above the tree (tool tips and the dragged element).
#include "toolkit/surface_state.h"

#include <cmath>
#include "toolkit/paint.h"

namespace toolkit {

// Layout rectangles ignore scrolling; ctx.t carries the sum of the offsets above. A node laid out
// at y 500 in a scrollable moved by 120 gets t.y = -120 and is painted at 380. The extent decides
// whether the subtree is skipped, since children may reach outside the node's own rectangle.
void Surface::State::draw(const Node& node, const Ctx& ctx)
{
    Rect extent = node.extent.translated(ctx.t.x, ctx.t.y);
    if (!extent.intersects(ctx.clip))
        return;
    // A draggable with its flag set also stays visible in its old place while it is dragged.
    if (drag.active && drag.uid == node.uid && !(node.kind == Kind::Draggable && node.flag))
        return; // drawn under the pointer instead
    Rect r = node.rect.translated(ctx.t.x, ctx.t.y);
    switch (node.kind) {
    case Kind::Container:
        return draw_container(node, r, ctx);
    case Kind::Button:
        return draw_button(node, r, ctx);
    case Kind::Text:
        return draw_text(node, r, ctx);
    case Kind::Toggler:
        return draw_toggler(node, r, ctx);
    case Kind::Checkbox:
        return draw_checkbox(node, r, ctx);
    case Kind::Radio:
        return draw_radio(node, r, ctx);
    case Kind::PickList:
        return draw_pick_list(node, r);
    case Kind::Slider:
        return draw_slider(node, r);
    case Kind::TextInput:
    case Kind::TextEditor:
        return draw_text_input(node, r);
    case Kind::Scrollable:
        return draw_scrollable(node, r, ctx);
    case Kind::Canvas:
        return draw_canvas(node, r, ctx);
    case Kind::Image:
        return draw_image(node, r);
    case Kind::ProgressBar:
        return draw_progress_bar(node, r);
    case Kind::Tooltip:
        return draw_tooltip(node, r, ctx);
    default:
        return draw_children(node, ctx);
    }
}

void Surface::State::draw_children(const Node& node, const Ctx& ctx)
{
    for (const Node& child : node.children)
        draw(child, ctx);
}

// The box is painted before the children so that it lies beneath them. A text colour from the
// style goes into a copy of the context, so it reaches descendants but not siblings. A missing or
// empty style function leaves the default style.
void Surface::State::draw_container(const Node& node, Rect r, const Ctx& ctx)
{
    ContainerStyle style;
    if (auto* fn = style_of<ContainerStyleFn>(node); fn && *fn)
        style = (*fn)(*theme);
    paint::styled_box(list, r, style.background, style.border, style.shadow, style.snap);
    Ctx inner = ctx;
    if (style.text_color)
        inner.text = *style.text_color;
    draw_children(node, inner);
}

void Surface::State::draw_scrollable(const Node& node, Rect r, const Ctx& ctx)
{
    // Intersecting with the outer clip keeps a nested scrollable from painting outside its parent.
    Rect clip = ctx.clip.intersection(r);
    if (clip.w <= 0 || clip.h <= 0)
        return;
    Point o = offset_of(node);
    Ctx inner { { ctx.t.x - o.x, ctx.t.y - o.y }, ctx.text, clip };
    // The last argument is false because the clip has already been intersected with the outer one.
    ImGui::PushClipRect(v({ clip.x, clip.y }), v({ clip.right(), clip.bottom() }), false);
    draw_children(node, inner);
    ImGui::PopClipRect();
    // Drawn after the content and with the unscrolled rectangle, so the bar stays put and lies on
    // top.
    draw_scrollbar(node, r);
}

void Surface::State::draw_canvas(const Node& node, Rect r, const Ctx& ctx)
{
    const draw::Program& program = node.extras().program;
    if (!program)
        return;
    // The program runs at each draw with the current size; its geometry starts at 0, 0 and is
    // moved to the node's corner while painting.
    draw::Geometry g = program(r.size());
    Rect clip = ctx.clip.intersection(r);
    ImGui::PushClipRect(v({ clip.x, clip.y }), v({ clip.right(), clip.bottom() }), false);
    paint::geometry(list, g, { r.x, r.y }, *resources);
    ImGui::PopClipRect();
}

void Surface::State::draw_image(const Node& node, Rect r)
{
    // The texture is requested in whole pixels and drawn at just that size, so it is not
    // stretched: a width of 47.6 asks for and fills 48. A side that rounds to 0 draws nothing.
    int w = int(std::lround(r.w)), h = int(std::lround(r.h));
    if (w > 0 && h > 0)
        if (ImTextureID texture = resources->image(node.text, w, h))
            list->AddImage(texture, v({ r.x, r.y }), v({ r.x + float(w), r.y + float(h) }));
}

// The anchor is drawn in place; its tip waits for the overlays, above everything else.
void Surface::State::draw_tooltip(const Node& node, Rect r, const Ctx& ctx)
{
    // Child 0 is the anchor and child 1, if present, the tip.
    if (!node.children.empty())
        draw(node.children[0], ctx);
    // A held press hides the tip. The anchor rectangle is stored after scrolling, because draw_tip
    // no longer has this context.
    if (node.children.size() > 1 && in_chain(node) && !pressed)
        tips.push_back({ &node, r });
}

// -- Overlays -------------------------------------------------------------------------------

void Surface::State::draw_tip(const Tip& tip)
{
    const Node& tooltip = *tip.node;
    const Node& content = tooltip.children[1];
    float w = content.rect.w, h = content.rect.h, gap = tooltip.extras().gap;
    Rect a = tip.anchor;
    Point at;
    switch (tooltip.extras().tooltip_position) {
    case TooltipPosition::Top:
        at = { a.x + (a.w - w) / 2, a.y - h - gap };
        break;
    case TooltipPosition::Bottom:
        at = { a.x + (a.w - w) / 2, a.bottom() + gap };
        break;
    case TooltipPosition::Left:
        at = { a.x - w - gap, a.y + (a.h - h) / 2 };
        break;
    case TooltipPosition::Right:
        at = { a.right() + gap, a.y + (a.h - h) / 2 };
        break;
    case TooltipPosition::FollowCursor:
        at = { mouse.x - w / 2, mouse.y - h - gap };
        break;
    }
    // Keeps the tip inside the window. With a window 800 wide, a tip of 200 and an anchor at 750
    // of width 40, Top gives 670, which is clamped to 600. The inner max keeps the upper bound
    // from going below 0 when the tip is larger than the window; such a tip starts at 0.
    at.x = std::clamp(at.x, 0.f, std::max(0.f, viewport.width - w));
    at.y = std::clamp(at.y, 0.f, std::max(0.f, viewport.height - h));
    // The tip was laid out elsewhere in the tree, so the translation is the distance from there to
    // its place. The clip is the whole window, which lets a tip leave the scrollable that holds
    // its anchor.
    Ctx ctx { { at.x - content.rect.x, at.y - content.rect.y }, theme->palette().text,
        { 0, 0, viewport.width, viewport.height } };
    draw(content, ctx);
}

void Surface::State::draw_dragged()
{
    const Node* n = node(drag.uid);
    if (!drag.active || !n)
        return;
    Rect r = visible(*n);
    Point t = translation(*n);
    // Moves the element's centre onto the pointer: a centre at 100, 50 and a pointer at 300, 90
    // add 200, 40 to its usual translation.
    Ctx ctx { { t.x + mouse.x - r.center().x, t.y + mouse.y - r.center().y }, theme->palette().text,
        { 0, 0, viewport.width, viewport.height } };
    ImGuiID saved = drag.uid;
    // draw() skips the node named by drag.uid, so the uid is cleared for this one call and
    // restored for left_release.
    drag.uid = 0;
    draw(*n, ctx);
    drag.uid = saved;
}

}
