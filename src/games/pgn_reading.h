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

// The file's text up to the end of its 2000th game, with single line feeds as line ends (lines
// may end at LF, CR LF or CR in the file); empty when it cannot be opened or is not a regular
// file. The games are counted as parse_pgn_games finds them, with or without "[Event " tags. A
// game with a line longer than 16 MiB is left out of the text, and the reading goes on.
std::string read_pgn_file(const std::filesystem::path&);

// parse_pgn_games of the file's whole text, read a block at a time, so that only the games are
// held; the reading stops at the 3000th game. Empty when the file cannot be opened or read.
std::vector<PgnGame> parse_pgn_file(const std::filesystem::path&);
}
