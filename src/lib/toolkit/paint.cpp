/*
 * Turns boxes, text and canvas shapes into draw calls on an ImGui draw list, which paints in call
 * order, so what is added later covers what came before. Box painting narrows down to a filled and
 * a stroked primitive: both use ImGui's own rectangle call when the four radii agree and otherwise
 * trace an outline by hand. That outline gathers in the list's current path, so each trace must be
 * ended by a fill or stroke, which also clears it, before another begins. Canvas shapes are
 * shifted by an origin and reuse the same box and text routines.
 */
#include "toolkit/paint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <imgui.h>
#include "toolkit/emoji.h"
#include "toolkit/layout.h"

namespace toolkit::paint {
namespace {

    constexpr float pi = 3.14159265f;

    // Limits each corner to half the shorter side, so that two arcs on one side cannot overlap: in
    // a 100 by 20 box a radius of 30 becomes 10. The outer max keeps the limit at zero or more for
    // a negative size, as std::clamp needs its bounds in order.
    Radius clamped(const Radius& r, Rect rect)
    {
        float limit = std::max(0.f, std::min(rect.w, rect.h) / 2);
        auto c = [limit](float v) { return std::clamp(v, 0.f, limit); };
        return { c(r.top_left), c(r.top_right), c(r.bottom_right), c(r.bottom_left) };
    }

    // Adds the outline clockwise from the top left and leaves it open in the list; the caller must
    // finish it with PathFillConvex or PathStroke. Angles grow clockwise because y points down: pi
    // is left, pi * 1.5 is up, 0 is right and pi / 2 is down. A square corner adds one point and a
    // round one a quarter arc, with straight sides joining them.
    void box_path(ImDrawList* list, Rect rect, const Radius& radius)
    {
        Radius r = clamped(radius, rect);
        float x0 = rect.x, y0 = rect.y, x1 = rect.right(), y1 = rect.bottom();
        auto corner = [&](float cx, float cy, float rad, float from) {
            if (rad <= 0)
                list->PathLineTo({ cx, cy });
            else
                list->PathArcTo({ cx, cy }, rad, from, from + pi / 2);
        };
        corner(r.top_left > 0 ? x0 + r.top_left : x0, r.top_left > 0 ? y0 + r.top_left : y0,
            r.top_left, pi);
        corner(r.top_right > 0 ? x1 - r.top_right : x1, r.top_right > 0 ? y0 + r.top_right : y0,
            r.top_right, pi * 1.5f);
        corner(r.bottom_right > 0 ? x1 - r.bottom_right : x1,
            r.bottom_right > 0 ? y1 - r.bottom_right : y1, r.bottom_right, 0);
        corner(r.bottom_left > 0 ? x0 + r.bottom_left : x0,
            r.bottom_left > 0 ? y1 - r.bottom_left : y1, r.bottom_left, pi / 2);
    }

    // Exact comparison is enough here: equal radii put through the same arithmetic stay equal, and
    // a near miss only takes the slower path.
    bool uniform(const Radius& r)
    {
        return r.top_left == r.top_right && r.top_right == r.bottom_right
            && r.bottom_right == r.bottom_left;
    }

    // Rounds the edges and derives the size from them, so boxes that share an edge still meet.
    // With x 0.4 and width 10.3 the edges 0.4 and 10.7 become 0 and 11, a width of 11, where
    // rounding the width alone would give 10.
    Rect snapped(Rect r)
    {
        float x0 = std::round(r.x), y0 = std::round(r.y);
        return { x0, y0, std::round(r.right()) - x0, std::round(r.bottom()) - y0 };
    }

    ImVec2 v(Point p)
    {
        return { p.x, p.y };
    }

}

// Paints nothing for an invisible colour or an empty box, so callers need not test for either.
void fill_box(ImDrawList* list, Rect rect, Color color, const Radius& radius)
{
    if (color.a <= 0 || rect.w <= 0 || rect.h <= 0)
        return;
    if (uniform(radius)) {
        float r = clamped(radius, rect).top_left;
        list->AddRectFilled({ rect.x, rect.y }, { rect.right(), rect.bottom() }, color.packed(), r);
        return;
    }
    box_path(list, rect, radius);
    list->PathFillConvex(color.packed());
}

void stroke_box(ImDrawList* list, Rect rect, Color color, float width, const Radius& radius)
{
    if (color.a <= 0 || width <= 0 || rect.w <= 0 || rect.h <= 0)
        return;
    // The border lies inside the box, as the box's size is what layout gave it.
    Rect inner { rect.x + width / 2, rect.y + width / 2, rect.w - width, rect.h - width };
    // A stroke is centred on its path, so the path is inset by half the width and the radii shrink
    // by the same amount to keep the outer curve. A width of 4 and a radius of 10 give an inset of
    // 2 and a path radius of 8.
    Radius r { std::max(0.f, radius.top_left - width / 2),
        std::max(0.f, radius.top_right - width / 2), std::max(0.f, radius.bottom_right - width / 2),
        std::max(0.f, radius.bottom_left - width / 2) };
    // A border too thick to leave an interior covers the whole box, so it is filled with the
    // original radii: a box 6 wide with a border of 8 would have an inner width of -2.
    if (inner.w <= 0 || inner.h <= 0)
        return fill_box(list, rect, color, radius);
    // Tests the reduced radii, as different ones can become equal: 1 and 2 both drop to 0 under a
    // border of 4.
    if (uniform(r)) {
        list->AddRect({ inner.x, inner.y }, { inner.right(), inner.bottom() }, color.packed(),
            clamped(r, inner).top_left, 0, width);
        return;
    }
    box_path(list, inner, r);
    list->PathStroke(color.packed(), ImDrawFlags_Closed, width);
}

void styled_box(ImDrawList* list, Rect rect, const std::optional<Color>& background,
    const Border& border, const Shadow& shadow, bool snap)
{
    // Snapping comes first so that shadow, background and border all start from the same
    // rectangle.
    if (snap)
        rect = snapped(rect);
    if (shadow.color.a > 0) {
        // A blurred shadow as a few widening translucent layers.
        Rect base = rect.translated(shadow.offset.x, shadow.offset.y);
        // One layer for each 2 pixels of blur, from 1 to 6. A blur of 8 gives 4 layers that grow
        // the box by 4, 3, 2 and 1, widest first.
        int layers = std::clamp(int(shadow.blur_radius / 2), 1, 6);
        for (int i = layers; i >= 1; --i) {
            float grow = shadow.blur_radius * float(i) / float(layers) / 2;
            Rect r { base.x - grow, base.y - grow, base.w + 2 * grow, base.h + 2 * grow };
            // The radii grow with the box, so the corner curves of the layers stay concentric.
            Radius radius { border.radius.top_left + grow, border.radius.top_right + grow,
                border.radius.bottom_right + grow, border.radius.bottom_left + grow };
            // The alpha is shared between the layers and the final ungrown fill. With 4 layers
            // each fill gets a fifth, and the shadow is densest where all five overlap.
            fill_box(list, r, shadow.color.with_alpha(shadow.color.a / float(layers + 1)), radius);
        }
        fill_box(
            list, base, shadow.color.with_alpha(shadow.color.a / float(layers + 1)), border.radius);
    }
    if (background)
        fill_box(list, rect, *background, border.radius);
    stroke_box(list, rect, border.color, border.width, border.radius);
}

void text(ImDrawList* list, ImFont* font, float size, Point position, Color color,
    std::string_view content)
{
    if (content.empty() || color.a <= 0)
        return;
    // The end pointer is passed because a string_view need not end in a null character.
    list->AddText(
        font, size, v(position), color.packed(), content.data(), content.data() + content.size());
}

// The lines hold offsets into `content`, so it must be the very string they were broken from. Free
// space may be negative: centred text then overflows both sides equally.
void text_lines(ImDrawList* list, ImFont* font, float size, float line_height,
    std::string_view content, const TextLines& lines, Rect box, Alignment align_x,
    Alignment align_y, Color color)
{
    float total = float(lines.size()) * line_height;
    float free_y = box.h - total;
    float y = box.y
        + (align_y == Alignment::Center     ? free_y / 2
                : align_y == Alignment::End ? free_y
                                            : 0);
    for (const TextLine& line : lines) {
        float free_x = box.w - line.width;
        float x = box.x
            + (align_x == Alignment::Center     ? free_x / 2
                    : align_x == Alignment::End ? free_x
                                                : 0);
        // Centres the glyphs in their line: a size of 14 in a line height of 20 starts 3 pixels
        // down.
        text(list, font, size, { x, y + (line_height - size) / 2 }, color,
            content.substr(line.begin, line.end - line.begin));
        y += line_height;
    }
}

void geometry(ImDrawList* list, const draw::Geometry& geometry, Point o, Resources& resources)
{
    using namespace draw;
    for (const Shape& shape : geometry.shapes) {
        if (auto* s = std::get_if<FillRect>(&shape)) {
            fill_box(list, s->rect.translated(o.x, o.y), s->color, s->radius);
        } else if (auto* s = std::get_if<StrokeRect>(&shape)) {
            stroke_box(list, s->rect.translated(o.x, o.y), s->color, s->width, s->radius);
        } else if (auto* s = std::get_if<FillCircle>(&shape)) {
            if (s->radius > 0)
                list->AddCircleFilled(v(s->center + o), s->radius, s->color.packed(), 0);
        } else if (auto* s = std::get_if<StrokeCircle>(&shape)) {
            if (s->radius > 0)
                list->AddCircle(v(s->center + o), s->radius, s->color.packed(), 0, s->width);
        } else if (auto* s = std::get_if<Line>(&shape)) {
            Point a = s->from + o, b = s->to + o;
            float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
            // A line without length has no direction to build caps from, so it draws nothing,
            // whatever its cap.
            if (length <= 0 || s->width <= 0)
                continue;
            if (s->cap == LineCap::Butt) {
                list->AddLine(v(a), v(b), s->color.packed(), s->width);
                continue;
            }
            // One convex outline, so that a translucent line does not darken where caps overlap.
            float angle = std::atan2(dy, dx), half = s->width / 2;
            // Two half circles, the first around the end and the second around the start; the fill
            // joins them along the sides. From (0, 0) to (10, 0) with width 4 the outline runs
            // (10, -2), (12, 0), (10, 2), (0, 2), (-2, 0), (0, -2).
            if (s->cap == LineCap::Round) {
                list->PathArcTo(v(b), half, angle - pi / 2, angle + pi / 2);
                list->PathArcTo(v(a), half, angle + pi / 2, angle + pi * 1.5f);
            } else {
                // (ux, uy) is half the width along the line, used both to lengthen it at each end
                // and, turned by a right angle, to widen it. The same example line gives corners
                // (12, -2), (12, 2), (-2, 2) and (-2, -2).
                float ux = dx / length * half, uy = dy / length * half;
                list->PathLineTo({ b.x + ux + uy, b.y + uy - ux });
                list->PathLineTo({ b.x + ux - uy, b.y + uy + ux });
                list->PathLineTo({ a.x - ux - uy, a.y - uy + ux });
                list->PathLineTo({ a.x - ux + uy, a.y - uy - ux });
            }
            list->PathFillConvex(s->color.packed());
        } else if (auto* s = std::get_if<FillPolygon>(&shape)) {
            // Fewer than three points enclose no area. PathFillConvex expects the points in order
            // around a convex outline.
            if (s->points.size() < 3)
                continue;
            for (Point p : s->points)
                list->PathLineTo(v(p + o));
            list->PathFillConvex(s->color.packed());
        } else if (auto* s = std::get_if<Text>(&shape)) {
            // The characters are announced before the font is fetched, so a host that builds its
            // atlas on demand learns of them.
            resources.need(s->font, s->size, s->content);
            ImFont* font = resources.font(s->font, s->size);
            std::string shown = display_text(s->content);
            // The offsets in `lines` refer to `shown`, which is why that string, not the shape's
            // content, is drawn below.
            auto lines = break_lines(shown, font, s->size, unbounded);
            float w = 0;
            for (const TextLine& line : lines)
                w = std::max(w, line.width);
            float h = float(lines.size()) * s->size * s->line_height;
            Point p = s->position + o;
            // The position is an anchor, not a corner: with x 100 and a widest line of 40, centred
            // text starts at 80 and end-aligned text at 60.
            float x = s->align_x == Alignment::Center ? p.x - w / 2
                : s->align_x == Alignment::End        ? p.x - w
                                                      : p.x;
            float y = s->align_y == Alignment::Center ? p.y - h / 2
                : s->align_y == Alignment::End        ? p.y - h
                                                      : p.y;
            // The box fits the text exactly, so align_x now only places shorter lines against the
            // widest one, and the vertical alignment is already spent.
            text_lines(list, font, s->size, s->size * s->line_height, shown, lines, { x, y, w, h },
                s->align_x, Alignment::Start, s->color);
        } else if (auto* s = std::get_if<Image>(&shape)) {
            Rect r = s->rect.translated(o.x, o.y);
            // The texture is requested at the rounded pixel size of its rectangle; a null one
            // skips the shape.
            if (ImTextureID texture
                = resources.image(s->path, int(std::lround(r.w)), int(std::lround(r.h))))
                list->AddImage(texture, { r.x, r.y }, { r.right(), r.bottom() });
        }
    }
}

}
