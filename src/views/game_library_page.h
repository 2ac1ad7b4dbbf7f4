// The game library page of the right column ("Explorer"): the loaded games as a searchable
// table, the buttons that open a PGN file or read pasted text, and a click that loads a game.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "model/message.h"
#include "model/pgn_game.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

// The ECO code the table shows for a game, from its first two moves only.
std::string eco_code(const std::vector<std::string>& moves);

// Whether the game is shown for the lower-cased search text: its White, Black, result or year
// contains it in lower case. An empty search shows every game.
bool library_game_matches(const games::PgnGame&, std::string_view lowered_search);

// The info box's file name: the last component of the path, or "No file loaded".
std::string library_file_name(const std::optional<std::string>& pgn_database_path);

toolkit::Element<app::Message> game_library_page(const app::AppState&);

}
