// Measure and place: gives every node of a tree its absolute rectangle.
#pragma once

#include "toolkit/node.h"

namespace toolkit {

// Lays the tree out in a viewport of `viewport` at the origin. Responsive nodes build their
// content here when their size differs from the last build. Also gives every node its ImGui
// ID: a hash of its path in the tree, or of its explicit ID.
void layout(Node& root, Size viewport, Resources&);

// The lines `text` breaks into at `size` pixels within `max_width` (unbounded: only at new
// lines), and their widths.
TextLines break_lines(std::string_view text, ImFont* font, float size, float max_width);

// Default sizes of the widgets, shared with the draw pass.
inline constexpr Padding default_button_padding { 5, 10 };
inline constexpr Padding default_pick_list_padding { 5, 10 };
inline constexpr Padding default_text_input_padding { 5 };
inline constexpr float scrollbar_width = 10;

}
