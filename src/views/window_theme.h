// The window's colours follow the board theme: each board theme has its own six base colours,
// with the light squares' colour as the primary colour and the dark squares' as success.
#pragma once

#include "model/settings_enums.h"
#include "toolkit/theme.h"

namespace views {

// The base colours of a board theme; an index outside the enumeration gives Blue's.
toolkit::Palette board_palette(app::BoardTheme);

// The custom theme "Theme" built from the board theme's palette.
toolkit::Theme window_theme(app::BoardTheme);

}
