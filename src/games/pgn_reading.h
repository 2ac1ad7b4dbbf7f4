// Reading games from PGN text and files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include "model/pgn_game.h"

namespace games {

inline constexpr std::size_t max_games_per_text = 3000;
inline constexpr std::size_t max_games_per_file = 2000;

// The games of the text, in order, at most 3000. Every game is replayed from the standard start
// position as far as its main line is legal; a game with no legal move, or one that starts from
// a set-up position, is left out. Comments and variations are kept by the index of the move
// they follow (0 also for a comment before the first move). Never fails.
std::vector<PgnGame> parse_pgn_games(std::string_view text);

// The file's text up to the end of its 2000th game (it stops before the 2001st line that begins
// with "[Event "), with single line feeds as line ends; empty when it cannot be opened.
std::string read_pgn_file(const std::filesystem::path&);
}
