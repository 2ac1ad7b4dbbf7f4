// Drawing primitives over an ImDrawList: boxes with per-corner radii, borders, shadows, text
// and canvas geometry.
#pragma once

#include <string_view>
#include <vector>
#include "toolkit/canvas.h"
#include "toolkit/node.h"

struct ImDrawList;

namespace toolkit::paint {

void fill_box(ImDrawList*, Rect, Color, const Radius&);
void stroke_box(ImDrawList*, Rect, Color, float width, const Radius&);
// Background, shadow and border of a styled box, in that order: shadow, background, border.
void styled_box(ImDrawList*, Rect, const std::optional<Color>& background, const Border&,
    const Shadow&, bool snap);
// Lines laid out by break_lines, aligned within `box`.
void text_lines(ImDrawList*, ImFont*, float size, float line_height, std::string_view text,
    const TextLines& lines, Rect box, Alignment align_x, Alignment align_y, Color);
void text(ImDrawList*, ImFont*, float size, Point position, Color, std::string_view);
void geometry(ImDrawList*, const draw::Geometry&, Point origin, Resources&);

}
