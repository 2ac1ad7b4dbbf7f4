// The board's drawing layer over the squares: the mate mark, move dots and capture rings, every
// arrow and the move-class badge. It only draws what the main view computed for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "chess/position.h"
#include "toolkit/canvas.h"

namespace app {
struct AppState;
}

namespace views {

using Square = std::uint8_t;
using Arrow = std::pair<Square, Square>; // (from, to)

struct BoardOverlay {
    float square_size = 0;
    bool white_at_bottom = true;
    std::optional<Square> mate_square;
    std::vector<Square> move_dots;
    std::vector<Square> capture_squares;
    std::vector<Arrow> user_arrows;
    std::optional<Arrow> pending_arrow;
    std::optional<Arrow> hint_arrow;
    std::optional<Arrow> engine_arrow;
    std::array<std::optional<Arrow>, 3> engine_line_arrows;
    std::vector<Arrow> training_arrows;
    bool show_training_arrows = false;
    std::vector<Arrow> course_arrows;
    bool show_course_arrows = false;
    std::optional<std::string> badge_label;
    std::optional<Square> badge_square;
    toolkit::Color badge_color { 0, 0, 0, 0 };
};

// The centre of a square (low six bits) in board coordinates.
toolkit::Point square_center(Square, float square_size, bool white_at_bottom);

void draw_arrow(toolkit::draw::Frame&, bool white_at_bottom, Square from, Square to,
    float square_size, toolkit::Color);

toolkit::draw::Geometry draw_overlay(const BoardOverlay&, toolkit::Size bounds);

// The badge's glyph and its size as a fraction of the square.
std::pair<std::string, float> badge_glyph(const std::string& label);
// The badge disc's colour for a review label.
toolkit::Color badge_color(const std::string& label);

// What the main view hands the overlay for the state, the square size and the orientation.
BoardOverlay overlay_for(const app::AppState&, float square_size, bool flipped);

// The legal destinations of the selected square on the shown position: quiet moves and
// captures (en passant included), in generation order.
struct Targets {
    std::vector<Square> quiet;
    std::vector<Square> captures;
};

Targets legal_targets(const chess::Position&, std::optional<Square> selected);

}
