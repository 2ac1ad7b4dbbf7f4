// Everything the running program knows. Built once by boot, changed only by update on the main
// thread, read by view, subscription and theme; tasks get copies of what they need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "chess/position.h"
#include "model/book_move.h"
#include "model/control_center_state.h"
#include "model/engine_output.h"
#include "model/explorer.h"
#include "model/game.h"
#include "model/game_services.h"
#include "model/language.h"
#include "model/master_rows.h"
#include "model/opening_entry.h"
#include "model/options.h"
#include "model/pgn_game.h"
#include "model/piece_images.h"
#include "model/play_mode.h"
#include "model/player_report.h"
#include "model/puzzle_list.h"
#include "model/search_tab_state.h"
#include "model/settings.h"
#include "model/settings_tab.h"
#include "model/setup_editor.h"
#include "model/version.h"
#include "runtime/window.h"

namespace board {
// The audio output that board opens at start-up; the state only holds it.
class AudioOutput;
}

namespace openings {
// The explorer's cache file and crawl that boot starts; the state only holds them.
class MasterExplorer;
}

namespace app {

inline constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

using SquarePair = std::pair<std::uint8_t, std::uint8_t>; // (from, to)

// puzzle_solved values.
enum PuzzleProgress : std::uint8_t { puzzle_unsolved = 0, puzzle_done = 1, no_puzzle = 2 };

// The main game while a reviewed game is shown instead. Its board holds the game's first
// position and all its moves.
struct GameBackup {
    board::Game board;
    std::vector<chess::Position> history;
    std::vector<std::string> san_moves;
    std::vector<std::string> english_san_moves;
    std::vector<float> eval_history;
    std::map<std::size_t, std::string> review;
};

struct AppState {
    // Window, screens and language
    std::optional<runtime::WindowId> window_id;
    bool compact_window = false;
    bool right_panel_visible = true;
    views::PanelTab panel_tab = views::PanelTab::Search;
    bool setup_open = false;
    bool report_open = false;
    bool review_details_open = true;
    board::PlayMode mode = board::PlayMode::Puzzle;
    Language lang = Language::English;
    Language puzzle_tab_lang = Language::English;
    bool db_present = false;
    bool downloading = false;
    std::string download_status;
    std::optional<VersionInfo> update_info;

    // Settings
    PellmoraConfig settings;
    SettingsTab settings_tab;
    puzzles::SearchTabState search_tab;

    // Puzzle mode
    puzzles::PuzzleList puzzles;
    std::size_t puzzle_index = 0;
    std::size_t solution_index = 1;
    std::uint8_t puzzle_side = 0;
    std::uint8_t puzzle_solved = no_puzzle;
    chess::Position puzzle_board = chess::start_position();
    std::string puzzle_fen;
    std::string puzzle_number_text = "1";
    std::string status;

    // Board and game of the other modes, changed only through board/game_record.h
    board::Game board;
    std::vector<chess::Position> history { chess::start_position() };
    std::vector<chess::Position> redo_history;
    std::vector<std::string> san_moves, redo_san_moves;
    std::vector<std::string> english_san_moves, redo_english_san_moves;
    std::vector<float> eval_history { 0.0f };
    std::vector<float> redo_eval_history;
    std::vector<chess::Move> game_moves, redo_moves; // the moves of san_moves, of redo_san_moves
    float current_eval = 0.0f;
    std::optional<std::uint8_t> selected_square;
    std::pair<std::optional<std::uint8_t>, std::optional<std::uint8_t>> last_move;
    std::optional<std::uint8_t> hint_square;
    std::uint8_t human_side = 0;
    views::SideOption side_choice = views::SideOption::BothSides;
    std::string white_label = "White Player";
    std::string black_label = "Black Player";
    std::string result_label = "*";
    std::string opening_label = "Starting Position";
    std::optional<GameBackup> main_game_backup;
    std::map<std::size_t, std::string> review;
    bool reviewing = false;
    std::map<std::size_t, std::string> variation_map;

    // Arrows and display switches
    std::vector<SquarePair> user_arrows;
    std::optional<SquarePair> pending_arrow;
    std::optional<SquarePair> hint_arrow;
    std::optional<SquarePair> engine_arrow;
    std::array<std::optional<SquarePair>, 3> engine_line_arrows;
    std::vector<SquarePair> master_arrows;
    struct ViewFlags {
        bool eval_bar = true, engine_hints = true, training_arrows = true, course_arrows = true;
    } view_flags;

    // Engine
    bool engine_off = true;
    std::optional<board::EngineSender> engine_sender;
    std::string engine_path;
    std::string engine_limit = "depth 40";
    std::string engine_fen = start_fen;
    std::string engine_eval_text;
    std::string engine_best_move;
    std::vector<std::string> engine_lines;

    // Openings, books and the explorer
    std::vector<openings::OpeningEntry> openings;
    std::map<std::string, std::string> opening_names;
    openings::MasterCache master_cache;
    std::shared_ptr<openings::MasterExplorer> master_explorer; // none: no cache file, no crawl
    bool master_moves_enabled = true;
    std::vector<openings::MasterMoveRow> master_move_rows;
    std::vector<openings::MasterGameRow> master_game_rows;
    std::string master_top_move;
    std::string master_moves_summary;
    std::string explorer_opening;
    std::vector<std::string> book_files;
    // The file each listed label was made from.
    std::map<std::string, std::string> book_file_paths;
    std::string book_filter;
    std::vector<std::string> filtered_book_files;
    std::vector<openings::BookMove> trainer_book_moves;
    std::string trainer_reply;
    std::optional<std::string> trainer_book_path;
    std::optional<std::string> selected_book; // the dialog's path is settings_tab's

    // Game library and game fetchers
    std::vector<games::PgnGame> library_games, library_filtered;
    std::string library_pgn_text;
    std::string library_search;
    std::string pgn_input;
    std::string lichess_user, chesscom_user;
    std::string lichess_status, chesscom_status;
    std::uint8_t lichess_color = 0, chesscom_color = 0;
    bool lichess_fetching = false, chesscom_fetching = false;
    games::GameServices game_services; // the real services; tests name a loopback server

    // Panels, editors and resources
    games::PlayerReportState player_report;
    views::ControlCenterState control_center;
    board::SetupEditor setup_editor;
    std::array<std::string, 64> square_ids; // "0" to "63"
    std::map<std::string, std::uint8_t> drop_zones;
    std::shared_ptr<board::AudioOutput> audio; // none: no sounds
    views::PieceImages piece_images;
};

}
