// The settings record: what settings.json holds, field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include "model/settings_enums.h"

namespace app {

// Fields in the order they are written to the file; the key of each is its name. The reader,
// the writer and the settings tab take them from the one list in app/settings_fields.h.
struct PellmoraConfig {
    std::optional<std::string> engine_path;
    std::optional<std::string> pgn_database_path;
    std::string engine_limit = "depth 40";
    float window_width = 1010.0f;
    float window_height = 680.0f;
    bool maximized = false;
    std::string puzzle_db_location;
    PieceTheme piece_theme = PieceTheme::Cburnett;
    std::uint64_t search_results_limit = 5000;
    bool play_sound = true;
    bool auto_load_next = true;
    bool flip_board = false;
    bool show_coordinates = false;
    BoardTheme board_theme = BoardTheme::Blue;
    Language lang = Language::English;
    std::int32_t export_pgs = 50;
    std::int32_t last_min_rating = 0;
    std::int32_t last_max_rating = 4500;
    std::int32_t last_min_popularity = 0;
    PuzzleTheme last_theme = PuzzleTheme::All;
    Openings last_opening = Openings::Any;
    Variation last_variation;
    std::optional<OpeningSide> last_opening_side = OpeningSide::Any;
    std::optional<std::string> trainer_book_path;
    std::string lichess_api_token; // always the plain token in memory; sealed in the file

    bool operator==(const PellmoraConfig&) const = default;
};

}
