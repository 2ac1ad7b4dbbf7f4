// The bars above and below the board: who plays that side, what it has captured and by how
// much it leads in material.
#pragma once

#include <string>
#include <vector>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

struct Material {
    std::vector<chess::Piece> white_captured; // White pieces taken by Black, sorted
    std::vector<chess::Piece> black_captured;
    int white = 0; // material value of White's pieces on the board
    int black = 0;
};

Material count_material(const chess::Position&);

struct PlayerBar {
    std::string emoji;
    std::string label;
    std::vector<chess::Piece> captured;
    int advantage = 0; // shown when at least 1
};

// The top and bottom bars.
std::pair<PlayerBar, PlayerBar> player_bars(
    const app::AppState&, const chess::Position& shown, bool flipped);

std::string bar_emoji(const std::string& label);

toolkit::Widget player_bar_view(const PlayerBar&, const views::PieceImages&);

}
