// Reading games from PGN text and files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include "games/pgn_game.h"

namespace games {
std::vector<PgnGame> parse_pgn_games(std::string_view text);
// The file's text up to the end of its 2000th game; empty when it cannot be opened.
std::string read_pgn_file(const std::filesystem::path&);
}
