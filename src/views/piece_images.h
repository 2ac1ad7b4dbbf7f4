// The images of the chosen piece set, as the files they are drawn from (relative to the
// working directory); the toolkit reads a file only when it draws it.
#pragma once

#include <array>
#include <string>
#include <vector>
#include "chess/types.h"
#include "model/piece_images.h"
#include "model/settings_enums.h"

namespace views {

// The piece set's folder under "pieces/"; an unknown set gives "cburnett".
std::string piece_folder(app::PieceTheme);

// pieces/<folder>/<code>.svg
std::string piece_path(app::PieceTheme, std::string_view code);

PieceImages load_piece_images(app::PieceTheme);

// The White pawn, knight, bishop, rook and queen: the position is the promotion code.
std::vector<std::string> load_white_piece_icons(app::PieceTheme);

}
