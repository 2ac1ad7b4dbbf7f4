// The 64 squares of the main board with their pieces, optional coordinates, and the gestures
// that select, move and draw arrows.
#pragma once

#include <optional>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

// Rows from top to bottom and squares from left to right: the square shown at (column, row).
std::uint8_t square_at(int column, int row, bool flipped);

// A square is dark when file + rank is even (a1 is dark).
constexpr bool is_dark_square(std::uint8_t square)
{
    return ((square & 7) + (square >> 3)) % 2 == 0;
}

// Whether the square is drawn in the highlight colours.
bool is_highlighted(const app::AppState&, std::uint8_t square);

// The glyph of the diagram font for a square: "+" or " " for empty dark and light squares, a
// piece letter upper-case on dark squares and lower-case on light ones.
std::string alpha_glyph(std::optional<chess::Piece>, bool dark);

inline const std::string diagram_font_family = "Chess Alpha";

toolkit::Element<app::Message> board_grid(
    const app::AppState&, const chess::Position& shown, float square_size, bool flipped);

}
