// Data the program carries inside itself: the diagram font.
#pragma once

#include <cstdint>
#include <span>

namespace views {

// The TrueType file of the diagram font, family "Chess Alpha" (the same bytes as
// font/Alpha.ttf, which the PDF export embeds).
std::span<const std::uint8_t> chess_alpha_font();

}
