#include "app/update.h"

#include <utility>
#include "app/window_handlers.h"
#include "model/state.h"
#include "views/control_center.h"

namespace app {
namespace {
    // The control centre's buttons and switches stand for top-level messages; its own moving,
    // resizing and collapsing stay with the panel.
    std::optional<Message> top_level_message(const ControlCenterMessage& message)
    {
        using C = ControlCenterMessage;
        using S = SettingsTabMessage;
        return std::visit(
            [](const auto& m) -> std::optional<Message> {
                using M = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<M, C::FlipBoardToggled>)
                    return Message::SettingsTab { S::FlipBoardToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::CoordinatesToggled>)
                    return Message::SettingsTab { S::CoordinatesToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::EvalBarToggled>)
                    return Message::EvalBarToggled { m.on };
                else if constexpr (std::is_same_v<M, C::EngineHintsToggled>)
                    return Message::EngineHintsToggled { m.on };
                else if constexpr (std::is_same_v<M, C::TrainingArrowsToggled>)
                    return Message::TrainingArrowsToggled { m.on };
                else if constexpr (std::is_same_v<M, C::CourseArrowsToggled>)
                    return Message::CourseArrowsToggled { m.on };
                else if constexpr (std::is_same_v<M, C::RightPanelToggled>)
                    return Message::ToggleRightPanel {}; // the switch's value is not used
                else if constexpr (std::is_same_v<M, C::PlaySoundToggled>)
                    return Message::SettingsTab { S::PlaySoundToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::AutoLoadToggled>)
                    return Message::SettingsTab { S::AutoLoadToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::PlayerReportPressed>)
                    return Message::OpenPlayerReport {};
                else if constexpr (std::is_same_v<M, C::ModeSelected>)
                    return Message::ModeSelected { m.mode };
                else if constexpr (std::is_same_v<M, C::SideSelected>)
                    return Message::SideSelected { m.side };
                else if constexpr (std::is_same_v<M, C::ResetPressed>)
                    return Message::NewGame {};
                else if constexpr (std::is_same_v<M, C::StartPressed>)
                    return Message::StartEngine {};
                else if constexpr (std::is_same_v<M, C::StopPressed>)
                    return Message::StopEngine { false };
                else if constexpr (std::is_same_v<M, C::TakebackPressed>)
                    return Message::TakebackMove {};
                else if constexpr (std::is_same_v<M, C::PreviousPressed>)
                    return Message::PreviousPuzzle {};
                else if constexpr (std::is_same_v<M, C::NextPressed>)
                    return Message::NextPuzzle {};
                else if constexpr (std::is_same_v<M, C::RetryPressed>)
                    return Message::RetryPuzzle {};
                else if constexpr (std::is_same_v<M, C::FavoritePressed>)
                    return Message::ToggleFavorite {};
                else if constexpr (std::is_same_v<M, C::HintPressed>)
                    return Message::HintRequested {};
                else if constexpr (std::is_same_v<M, C::SetupPressed>)
                    return Message::OpenSetupEditor {};
                else if constexpr (std::is_same_v<M, C::ReviewPressed>)
                    return Message::ReviewGame {};
                else if constexpr (std::is_same_v<M, C::RestorePressed>)
                    return Message::RestoreMainGame {};
                else if constexpr (std::is_same_v<M, C::GoPressed>)
                    return Message::GoToPuzzle {};
                else if constexpr (std::is_same_v<M, C::PuzzleNumberChanged>)
                    return Message::PuzzleNumberChanged { m.text };
                else
                    return std::nullopt; // the panel's own messages
            },
            message.kind);
    }

    // The arrow keys step through the puzzles in Puzzle mode and through the game otherwise.
    std::optional<Message> arrow_key_message(const AppState& state, runtime::Key key)
    {
        bool puzzle = state.mode == board::PlayMode::Puzzle;
        if (key == runtime::Key::ArrowLeft)
            return puzzle ? Message(Message::PreviousPuzzle {}) : Message(Message::TakebackMove {});
        if (key == runtime::Key::ArrowRight)
            return puzzle ? Message(Message::NextPuzzle {}) : Message(Message::RedoMove {});
        return std::nullopt;
    }

    Task handle(AppState& state, Message::EventOccurred message, const Dispatch& table)
    {
        return std::visit(
            [&](const auto& event) -> Task {
                using E = std::decay_t<decltype(event)>;
                if constexpr (std::is_same_v<E, runtime::event::KeyPressed>) {
                    if (auto next = arrow_key_message(state, event.key))
                        return dispatch(state, std::move(*next), table);
                } else if constexpr (std::is_same_v<E, runtime::event::CloseRequested>) {
                    return on_close_requested(state);
                } else if constexpr (std::is_same_v<E, runtime::event::Resized>) {
                    return on_window_resized(state, event.width, event.height);
                }
                return Task::none();
            },
            message.event);
    }

    Task handle(AppState& state, Message::ControlCenter message, const Dispatch& table)
    {
        if (auto next = top_level_message(message.message))
            return dispatch(state, std::move(*next), table);
        views::update_control_center(state.control_center, message.message);
        return Task::none();
    }

    // Only makes the toolkit draw again.
    Task handle(AppState&, Message::Tick, const Dispatch&)
    {
        return Task::none();
    }

    Task handle(AppState& state, Message::WindowIdReceived message, const Dispatch&)
    {
        return on_window_id_received(state, std::move(message));
    }
    Task handle(AppState& state, Message::SquareClicked message, const Dispatch&)
    {
        return on_square_clicked(state, std::move(message));
    }
    Task handle(AppState& state, Message::SearchTab message, const Dispatch&)
    {
        return on_search_tab(state, std::move(message));
    }
    Task handle(AppState& state, Message::SettingsTab message, const Dispatch&)
    {
        return on_settings_tab(state, std::move(message));
    }
    Task handle(AppState& state, Message::PuzzleTab message, const Dispatch&)
    {
        return on_puzzle_tab(state, std::move(message));
    }
    Task handle(AppState& state, Message::ModeSelected message, const Dispatch&)
    {
        return on_mode_selected(state, std::move(message));
    }
    Task handle(AppState& state, Message::PanelTabSelected message, const Dispatch&)
    {
        return on_panel_tab_selected(state, std::move(message));
    }
    Task handle(AppState& state, Message::HintRequested message, const Dispatch&)
    {
        return on_hint_requested(state, std::move(message));
    }
    Task handle(AppState& state, Message::NextPuzzle message, const Dispatch&)
    {
        return on_next_puzzle(state, std::move(message));
    }
    Task handle(AppState& state, Message::PreviousPuzzle message, const Dispatch&)
    {
        return on_previous_puzzle(state, std::move(message));
    }
    Task handle(AppState& state, Message::TakebackMove message, const Dispatch&)
    {
        return on_takeback_move(state, std::move(message));
    }
    Task handle(AppState& state, Message::RedoMove message, const Dispatch&)
    {
        return on_redo_move(state, std::move(message));
    }
    Task handle(AppState& state, Message::RetryPuzzle message, const Dispatch&)
    {
        return on_retry_puzzle(state, std::move(message));
    }
    Task handle(AppState& state, Message::PieceDropped message, const Dispatch&)
    {
        return on_piece_dropped(state, std::move(message));
    }
    Task handle(AppState& state, Message::DropZonesFound message, const Dispatch&)
    {
        return on_drop_zones_found(state, std::move(message));
    }
    Task handle(AppState& state, Message::ScreenshotTaken message, const Dispatch&)
    {
        return on_screenshot_taken(state, std::move(message));
    }
    Task handle(AppState& state, Message::ScreenshotFileChosen message, const Dispatch&)
    {
        return on_screenshot_file_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::PdfExportFileChosen message, const Dispatch&)
    {
        return on_pdf_export_file_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::SearchResultsLoaded message, const Dispatch&)
    {
        return on_search_results_loaded(state, std::move(message));
    }
    Task handle(AppState& state, Message::PgnExportFileChosen message, const Dispatch&)
    {
        return on_pgn_export_file_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::SettingsSaved message, const Dispatch&)
    {
        return on_settings_saved(state, std::move(message));
    }
    Task handle(AppState& state, Message::StartEngine message, const Dispatch&)
    {
        return on_start_engine(state, std::move(message));
    }
    Task handle(AppState& state, Message::StopEngine message, const Dispatch&)
    {
        return on_stop_engine(state, std::move(message));
    }
    Task handle(AppState& state, Message::EngineOutputReceived message, const Dispatch&)
    {
        return on_engine_output_received(state, std::move(message));
    }
    Task handle(AppState& state, Message::EngineReady message, const Dispatch&)
    {
        return on_engine_ready(state, std::move(message));
    }
    Task handle(AppState& state, Message::EnginePathChosen message, const Dispatch&)
    {
        return on_engine_path_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::PgnDatabaseChosen message, const Dispatch&)
    {
        return on_pgn_database_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::ToggleFavorite message, const Dispatch&)
    {
        return on_toggle_favorite(state, std::move(message));
    }
    Task handle(AppState& state, Message::ToggleCompactWindow message, const Dispatch&)
    {
        return on_toggle_compact_window(state, std::move(message));
    }
    Task handle(AppState& state, Message::WindowCloseConfirmed message, const Dispatch&)
    {
        return on_window_close_confirmed(state, std::move(message));
    }
    Task handle(AppState& state, Message::DownloadDatabase message, const Dispatch&)
    {
        return on_download_database(state, std::move(message));
    }
    Task handle(AppState& state, Message::DownloadFinished message, const Dispatch&)
    {
        return on_download_finished(state, std::move(message));
    }
    Task handle(AppState& state, Message::DownloadProgress message, const Dispatch&)
    {
        return on_download_progress(state, std::move(message));
    }
    Task handle(AppState& state, Message::DownloadRequested message, const Dispatch&)
    {
        return on_download_requested(state, std::move(message));
    }
    Task handle(AppState& state, Message::BookDownloadFinished message, const Dispatch&)
    {
        return on_book_download_finished(state, std::move(message));
    }
    Task handle(AppState& state, Message::PuzzleNumberChanged message, const Dispatch&)
    {
        return on_puzzle_number_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::GoToPuzzle message, const Dispatch&)
    {
        return on_go_to_puzzle(state, std::move(message));
    }
    Task handle(AppState& state, Message::ArrowDragStarted message, const Dispatch&)
    {
        return on_arrow_drag_started(state, std::move(message));
    }
    Task handle(AppState& state, Message::ArrowDragMoved message, const Dispatch&)
    {
        return on_arrow_drag_moved(state, std::move(message));
    }
    Task handle(AppState& state, Message::ArrowDragEnded message, const Dispatch&)
    {
        return on_arrow_drag_ended(state, std::move(message));
    }
    Task handle(AppState& state, Message::ClearArrows message, const Dispatch&)
    {
        return on_clear_arrows(state, std::move(message));
    }
    Task handle(AppState& state, Message::NewGame message, const Dispatch&)
    {
        return on_new_game(state, std::move(message));
    }
    Task handle(AppState& state, Message::HumanSideSet message, const Dispatch&)
    {
        return on_human_side_set(state, std::move(message));
    }
    Task handle(AppState& state, Message::SideSelected message, const Dispatch&)
    {
        return on_side_selected(state, std::move(message));
    }
    Task handle(AppState& state, Message::EvalBarToggled message, const Dispatch&)
    {
        return on_eval_bar_toggled(state, std::move(message));
    }
    Task handle(AppState& state, Message::EngineHintsToggled message, const Dispatch&)
    {
        return on_engine_hints_toggled(state, std::move(message));
    }
    Task handle(AppState& state, Message::TrainingArrowsToggled message, const Dispatch&)
    {
        return on_training_arrows_toggled(state, std::move(message));
    }
    Task handle(AppState& state, Message::CourseArrowsToggled message, const Dispatch&)
    {
        return on_course_arrows_toggled(state, std::move(message));
    }
    Task handle(AppState& state, Message::FetchMasterMoves message, const Dispatch&)
    {
        return on_fetch_master_moves(state, std::move(message));
    }
    Task handle(AppState& state, Message::MasterMovesReceived message, const Dispatch&)
    {
        return on_master_moves_received(state, std::move(message));
    }
    Task handle(AppState& state, Message::ToggleMasterMoves message, const Dispatch&)
    {
        return on_toggle_master_moves(state, std::move(message));
    }
    Task handle(AppState& state, Message::OpponentReplyDue message, const Dispatch&)
    {
        return on_opponent_reply_due(state, std::move(message));
    }
    Task handle(AppState& state, Message::SaveGame message, const Dispatch&)
    {
        return on_save_game(state, std::move(message));
    }
    Task handle(AppState& state, Message::SaveGameFileChosen message, const Dispatch&)
    {
        return on_save_game_file_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::AppendGame message, const Dispatch&)
    {
        return on_append_game(state, std::move(message));
    }
    Task handle(AppState& state, Message::AppendGameFileChosen message, const Dispatch&)
    {
        return on_append_game_file_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::PlayMove message, const Dispatch&)
    {
        return on_play_move(state, std::move(message));
    }
    Task handle(AppState& state, Message::OpenPgnFile message, const Dispatch&)
    {
        return on_open_pgn_file(state, std::move(message));
    }
    Task handle(AppState& state, Message::PgnFileChosen message, const Dispatch&)
    {
        return on_pgn_file_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::LibraryPgnTextChanged message, const Dispatch&)
    {
        return on_library_pgn_text_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::PasteAndAnalyze message, const Dispatch&)
    {
        return on_paste_and_analyze(state, std::move(message));
    }
    Task handle(AppState& state, Message::LibraryGameSelected message, const Dispatch&)
    {
        return on_library_game_selected(state, std::move(message));
    }
    Task handle(AppState& state, Message::Started message, const Dispatch&)
    {
        return on_started(state, std::move(message));
    }
    Task handle(AppState& state, Message::GamesLoaded message, const Dispatch&)
    {
        return on_games_loaded(state, std::move(message));
    }
    Task handle(AppState& state, Message::LibrarySearchChanged message, const Dispatch&)
    {
        return on_library_search_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::OpenUrl message, const Dispatch&)
    {
        return on_open_url(state, std::move(message));
    }
    Task handle(AppState& state, Message::LoadTrainerBook message, const Dispatch&)
    {
        return on_load_trainer_book(state, std::move(message));
    }
    Task handle(AppState& state, Message::TrainerBookFileChosen message, const Dispatch&)
    {
        return on_trainer_book_file_chosen(state, std::move(message));
    }
    Task handle(AppState& state, Message::CandidateMovePicked message, const Dispatch&)
    {
        return on_candidate_move_picked(state, std::move(message));
    }
    Task handle(AppState& state, Message::TrainerBookSelected message, const Dispatch&)
    {
        return on_trainer_book_selected(state, std::move(message));
    }
    Task handle(AppState& state, Message::OpeningFilterChanged message, const Dispatch&)
    {
        return on_opening_filter_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::ResetTrainerBoard message, const Dispatch&)
    {
        return on_reset_trainer_board(state, std::move(message));
    }
    Task handle(AppState& state, Message::PgnInputChanged message, const Dispatch&)
    {
        return on_pgn_input_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::AnalyzePgnInput message, const Dispatch&)
    {
        return on_analyze_pgn_input(state, std::move(message));
    }
    Task handle(AppState& state, Message::OpenSetupEditor message, const Dispatch&)
    {
        return on_open_setup_editor(state, std::move(message));
    }
    Task handle(AppState& state, Message::SetupEditor message, const Dispatch&)
    {
        return on_setup_editor(state, std::move(message));
    }
    Task handle(AppState& state, Message::JumpToMove message, const Dispatch&)
    {
        return on_jump_to_move(state, std::move(message));
    }
    Task handle(AppState& state, Message::DownloadStatusChanged message, const Dispatch&)
    {
        return on_download_status_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::LichessUserChanged message, const Dispatch&)
    {
        return on_lichess_user_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::LichessColorSelected message, const Dispatch&)
    {
        return on_lichess_color_selected(state, std::move(message));
    }
    Task handle(AppState& state, Message::FetchLichessGames message, const Dispatch&)
    {
        return on_fetch_lichess_games(state, std::move(message));
    }
    Task handle(AppState& state, Message::LichessGamesFetched message, const Dispatch&)
    {
        return on_lichess_games_fetched(state, std::move(message));
    }
    Task handle(AppState& state, Message::ChessComUserChanged message, const Dispatch&)
    {
        return on_chesscom_user_changed(state, std::move(message));
    }
    Task handle(AppState& state, Message::FetchChessComGames message, const Dispatch&)
    {
        return on_fetch_chesscom_games(state, std::move(message));
    }
    Task handle(AppState& state, Message::ChessComGamesFetched message, const Dispatch&)
    {
        return on_chesscom_games_fetched(state, std::move(message));
    }
    Task handle(AppState& state, Message::ChessComColorSelected message, const Dispatch&)
    {
        return on_chesscom_color_selected(state, std::move(message));
    }
    Task handle(AppState& state, Message::ToggleRightPanel message, const Dispatch&)
    {
        return on_toggle_right_panel(state, std::move(message));
    }
    Task handle(AppState& state, Message::DownloadMasterGame message, const Dispatch&)
    {
        return on_download_master_game(state, std::move(message));
    }
    Task handle(AppState& state, Message::MasterGameDownloaded message, const Dispatch&)
    {
        return on_master_game_downloaded(state, std::move(message));
    }
    Task handle(AppState& state, Message::ReviewGame message, const Dispatch&)
    {
        return on_review_game(state, std::move(message));
    }
    Task handle(AppState& state, Message::ReviewFinished message, const Dispatch&)
    {
        return on_review_finished(state, std::move(message));
    }
    Task handle(AppState& state, Message::RestoreMainGame message, const Dispatch&)
    {
        return on_restore_main_game(state, std::move(message));
    }
    Task handle(AppState& state, Message::ToggleReviewDetails message, const Dispatch&)
    {
        return on_toggle_review_details(state, std::move(message));
    }
    Task handle(AppState& state, Message::CheckForUpdates message, const Dispatch&)
    {
        return on_check_for_updates(state, std::move(message));
    }
    Task handle(AppState& state, Message::VersionChecked message, const Dispatch&)
    {
        return on_version_checked(state, std::move(message));
    }
    Task handle(AppState& state, Message::PlayerReport message, const Dispatch&)
    {
        return on_player_report(state, std::move(message));
    }
    Task handle(AppState& state, Message::OpenPlayerReport message, const Dispatch&)
    {
        return on_open_player_report(state, std::move(message));
    }

    template <std::size_t I>
    Task handle_kind(AppState& state, Message&& message, const Dispatch& table)
    {
        return handle(state, std::get<I>(std::move(message.kind)), table);
    }

    template <std::size_t... I> Dispatch make_dispatch(std::index_sequence<I...>)
    {
        return Dispatch { { &handle_kind<I>... } };
    }
}

const Dispatch& program_dispatch()
{
    static const Dispatch table = make_dispatch(std::make_index_sequence<message_kind_count>());
    return table;
}

Task dispatch(AppState& state, Message message, const Dispatch& table)
{
    auto handling = table.handlings[message.kind.index()];
    return handling(state, std::move(message), table);
}

Task update(AppState& state, Message message)
{
    return dispatch(state, std::move(message), program_dispatch());
}

}
