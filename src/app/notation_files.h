// What the Notation page writes and reads beside the board: the saved game as PGN, the player
// names of a pasted PGN text and the picture of the board cut from a window screenshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include "base/result.h"
#include "runtime/window.h"

namespace app {
struct AppState;

// The player labels of a PGN text's White, Black, WhiteElo and BlackElo tag lines: "Name" or
// "Name (Elo)"; "White Player" and "Black Player" without a name. A later line wins.
struct PlayerLabels {
    std::string white = "White Player";
    std::string black = "Black Player";
    bool operator==(const PlayerLabels&) const = default;
};
PlayerLabels scan_player_labels(std::string_view text);

// The part of the text that holds its first game the PGN reader reads (the game a paste puts
// on the board): games are split where a tag line follows move text. Empty when none reads.
std::string_view first_read_game(std::string_view text);

// The game on the board as PGN, from its moves in English SAN: a new file's form, or the form
// appended after another game (one more line feed in front, another Site).
enum class SavedGameForm { NewFile, Appended };
std::string saved_game_pgn(const AppState&, SavedGameForm);

// Writes the whole file through a temporary file and a rename: the old file stays whole when
// the write fails.
Result<void> save_game_file(const std::filesystem::path&, std::string_view pgn);
// Adds the text at the end of the file, creating it when missing; a failed write cuts the file
// back to its old length.
Result<void> append_game_file(const std::filesystem::path&, std::string_view pgn);

// The board's size in the window, in logical pixels, from the kept window height: H − 135
// square, or H − 130 wide and H − 125 high with coordinates, each at least 0.
struct PictureSize {
    std::uint32_t width = 0, height = 0;
    bool operator==(const PictureSize&) const = default;
};
PictureSize board_picture_size(float window_height, bool show_coordinates);

// The top-left part of the screenshot that shows the board, the logical size scaled by the
// screenshot's pixel ratio; none when it does not fit.
std::optional<runtime::Screenshot> crop_board_picture(const runtime::Screenshot&, PictureSize);

// The picture as a JPEG file, replacing the file through a temporary one.
Result<void> save_jpeg_picture(const std::filesystem::path&, const runtime::Screenshot&);

}
