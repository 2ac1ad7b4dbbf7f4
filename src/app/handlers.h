// The handling of each message, one function per message kind, grouped by family. update()
// dispatches to them; each returns the task that follows, or none.
#pragma once

#include "model/message.h"
#include "runtime/task.h"

namespace app {

// A declaration is enough, since the handlers take the state by reference. Code that reads its
// fields includes model/state.h.
struct AppState;
using Task = runtime::Task<Message>;

// The window, engine switching and the closing sequence (window_handlers.cpp).
Task on_window_id_received(AppState&, Message::WindowIdReceived);
Task on_toggle_compact_window(AppState&, Message::ToggleCompactWindow);
Task on_start_engine(AppState&, Message::StartEngine);
Task on_stop_engine(AppState&, Message::StopEngine);
// apply_engine_output in board_moves.h may play a move from such an output; it then returns the
// position refresh, otherwise none.
Task on_engine_output_received(AppState&, Message::EngineOutputReceived);
Task on_engine_ready(AppState&, Message::EngineReady);
Task on_window_close_confirmed(AppState&, Message::WindowCloseConfirmed);

// Board selection, moves and play modes.
Task on_square_clicked(AppState&, Message::SquareClicked);
// A drop and a pair of clicks share make_user_move as their entry, so the rules of the current
// mode are applied in one place.
Task on_piece_dropped(AppState&, Message::PieceDropped);
// Zone ids are square numbers as text: in the map that initial_state fills, "28" leads to square
// 28.
Task on_drop_zones_found(AppState&, Message::DropZonesFound);
// The mode decides the path of the user's next move: make_user_move sends Puzzle and Course moves
// to their own functions and the others through make_mode_move.
Task on_mode_selected(AppState&, Message::ModeSelected);
Task on_panel_tab_selected(AppState&, Message::PanelTabSelected);
// takeback_move in board_moves.h returns nothing: it updates the opening label if a move was taken
// back, and starts no position refresh.
Task on_takeback_move(AppState&, Message::TakebackMove);
Task on_redo_move(AppState&, Message::RedoMove);
Task on_jump_to_move(AppState&, Message::JumpToMove);
Task on_play_move(AppState&, Message::PlayMove);
Task on_arrow_drag_started(AppState&, Message::ArrowDragStarted);
Task on_arrow_drag_moved(AppState&, Message::ArrowDragMoved);
Task on_arrow_drag_ended(AppState&, Message::ArrowDragEnded);
Task on_clear_arrows(AppState&, Message::ClearArrows);
// new_vs_engine_game updates the opening label unconditionally, whereas take-back and redo do so
// only after a change.
Task on_new_game(AppState&, Message::NewGame);
Task on_human_side_set(AppState&, Message::HumanSideSet);
Task on_side_selected(AppState&, Message::SideSelected);
Task on_opponent_reply_due(AppState&, Message::OpponentReplyDue);
Task on_eval_bar_toggled(AppState&, Message::EvalBarToggled);
Task on_engine_hints_toggled(AppState&, Message::EngineHintsToggled);
Task on_training_arrows_toggled(AppState&, Message::TrainingArrowsToggled);
Task on_course_arrows_toggled(AppState&, Message::CourseArrowsToggled);
Task on_toggle_right_panel(AppState&, Message::ToggleRightPanel);
Task on_toggle_review_details(AppState&, Message::ToggleReviewDetails);

// Setup editor, opening trainer and PGN input.
Task on_open_setup_editor(AppState&, Message::OpenSetupEditor);
Task on_setup_editor(AppState&, Message::SetupEditor);
Task on_load_trainer_book(AppState&, Message::LoadTrainerBook);
Task on_trainer_book_file_chosen(AppState&, Message::TrainerBookFileChosen);
Task on_candidate_move_picked(AppState&, Message::CandidateMovePicked);
// The state holds the book twice, as selected_book and trainer_book_path; both start from the same
// saved setting.
Task on_trainer_book_selected(AppState&, Message::TrainerBookSelected);
Task on_opening_filter_changed(AppState&, Message::OpeningFilterChanged);
Task on_reset_trainer_board(AppState&, Message::ResetTrainerBoard);
Task on_pgn_input_changed(AppState&, Message::PgnInputChanged);
Task on_analyze_pgn_input(AppState&, Message::AnalyzePgnInput);

// Puzzles, panel pages, settings and downloads.
Task on_search_tab(AppState&, Message::SearchTab);
// Some of this tab's texts are read directly when needed: a review takes its engine path from
// there and the PDF export its page count.
Task on_settings_tab(AppState&, Message::SettingsTab);
Task on_puzzle_tab(AppState&, Message::PuzzleTab);
Task on_hint_requested(AppState&, Message::HintRequested);
Task on_next_puzzle(AppState&, Message::NextPuzzle);
Task on_previous_puzzle(AppState&, Message::PreviousPuzzle);
Task on_retry_puzzle(AppState&, Message::RetryPuzzle);
Task on_search_results_loaded(AppState&, Message::SearchResultsLoaded);
// The message has a path and a failure text. No path and no text means the user cancelled; no path
// with a text means the dialog could not be shown, which is reported in the status line.
Task on_pdf_export_file_chosen(AppState&, Message::PdfExportFileChosen);
Task on_pgn_export_file_chosen(AppState&, Message::PgnExportFileChosen);
Task on_settings_saved(AppState&, Message::SettingsSaved);
Task on_engine_path_chosen(AppState&, Message::EnginePathChosen);
// The database path is held in the settings tab's text, the settings in the state and the settings
// file, so a change has to reach all three.
Task on_pgn_database_chosen(AppState&, Message::PgnDatabaseChosen);
Task on_toggle_favorite(AppState&, Message::ToggleFavorite);
Task on_puzzle_number_changed(AppState&, Message::PuzzleNumberChanged);
Task on_go_to_puzzle(AppState&, Message::GoToPuzzle);
Task on_download_database(AppState&, Message::DownloadDatabase);
Task on_download_requested(AppState&, Message::DownloadRequested);
Task on_download_finished(AppState&, Message::DownloadFinished);
Task on_download_progress(AppState&, Message::DownloadProgress);
Task on_download_status_changed(AppState&, Message::DownloadStatusChanged);
Task on_book_download_finished(AppState&, Message::BookDownloadFinished);
Task on_open_url(AppState&, Message::OpenUrl);

// Board screenshot and saved games.
Task on_screenshot_taken(AppState&, Message::ScreenshotTaken);
Task on_screenshot_file_chosen(AppState&, Message::ScreenshotFileChosen);
Task on_save_game(AppState&, Message::SaveGame);
Task on_save_game_file_chosen(AppState&, Message::SaveGameFileChosen);
Task on_append_game(AppState&, Message::AppendGame);
Task on_append_game_file_chosen(AppState&, Message::AppendGameFileChosen);

// Master moves, game library and game fetchers.
Task on_fetch_master_moves(AppState&, Message::FetchMasterMoves);
// Answers already in state.master_cache when the start files arrive are kept, because the merge
// adds only keys that are not there yet.
Task on_master_moves_received(AppState&, Message::MasterMovesReceived);
Task on_toggle_master_moves(AppState&, Message::ToggleMasterMoves);
Task on_open_pgn_file(AppState&, Message::OpenPgnFile);
Task on_pgn_file_chosen(AppState&, Message::PgnFileChosen);
Task on_library_pgn_text_changed(AppState&, Message::LibraryPgnTextChanged);
Task on_paste_and_analyze(AppState&, Message::PasteAndAnalyze);
Task on_library_game_selected(AppState&, Message::LibraryGameSelected);
Task on_started(AppState&, Message::Started);
Task on_games_loaded(AppState&, Message::GamesLoaded);
Task on_library_search_changed(AppState&, Message::LibrarySearchChanged);
Task on_lichess_user_changed(AppState&, Message::LichessUserChanged);
// A colour of 0 stands for white and any other value for black.
Task on_lichess_color_selected(AppState&, Message::LichessColorSelected);
Task on_fetch_lichess_games(AppState&, Message::FetchLichessGames);
// There are three outcomes to tell apart: no text when the fetch failed, text with `written` false
// when only saving failed, and text with `written` true, the one case in which the file becomes
// the database.
Task on_lichess_games_fetched(AppState&, Message::LichessGamesFetched);
Task on_chesscom_user_changed(AppState&, Message::ChessComUserChanged);
Task on_chesscom_color_selected(AppState&, Message::ChessComColorSelected);
Task on_fetch_chesscom_games(AppState&, Message::FetchChessComGames);
// Carries the same three parts as the Lichess answer: the optional text, the colour asked for and
// whether the file was written.
Task on_chesscom_games_fetched(AppState&, Message::ChessComGamesFetched);
Task on_download_master_game(AppState&, Message::DownloadMasterGame);
Task on_master_game_downloaded(AppState&, Message::MasterGameDownloaded);

// Game review, version check and player report.
Task on_review_game(AppState&, Message::ReviewGame);
// An empty summary means the engine did not start. The reviewing flag has to be cleared in that
// case too.
Task on_review_finished(AppState&, Message::ReviewFinished);
// Relies on a backup of the main line, which a finished review makes, replacing an earlier one.
Task on_restore_main_game(AppState&, Message::RestoreMainGame);
Task on_check_for_updates(AppState&, Message::CheckForUpdates);
// Brings the outcome of the task that CheckForUpdates starts. Its info is optional, and without it
// an earlier notice stays.
Task on_version_checked(AppState&, Message::VersionChecked);
// Player ids may be typed before the saved ones have been read; the saved ids then fill only the
// fields that are still empty.
Task on_player_report(AppState&, Message::PlayerReport);
Task on_open_player_report(AppState&, Message::OpenPlayerReport);

}
