// Handlings that the subsystems which own their work will build; until then each message of
// these families changes nothing and starts no task.
#include "app/handlers.h"

#include "model/state.h"

namespace app {

// PGN input.
Task on_pgn_input_changed(AppState&, Message::PgnInputChanged)
{
    // FIXME: built with the setup editor and the opening trainer
    return Task::none();
}

Task on_analyze_pgn_input(AppState&, Message::AnalyzePgnInput)
{
    // FIXME: built with the setup editor and the opening trainer
    return Task::none();
}

// Puzzles, panel pages, settings and downloads.
// Board screenshot and saved games.
Task on_screenshot_taken(AppState&, Message::ScreenshotTaken)
{
    // FIXME: built with the board screenshot and saved games
    return Task::none();
}

Task on_screenshot_file_chosen(AppState&, Message::ScreenshotFileChosen)
{
    // FIXME: built with the board screenshot and saved games
    return Task::none();
}

Task on_save_game(AppState&, Message::SaveGame)
{
    // FIXME: built with the board screenshot and saved games
    return Task::none();
}

Task on_save_game_file_chosen(AppState&, Message::SaveGameFileChosen)
{
    // FIXME: built with the board screenshot and saved games
    return Task::none();
}

Task on_append_game(AppState&, Message::AppendGame)
{
    // FIXME: built with the board screenshot and saved games
    return Task::none();
}

Task on_append_game_file_chosen(AppState&, Message::AppendGameFileChosen)
{
    // FIXME: built with the board screenshot and saved games
    return Task::none();
}

// Master moves, game library and game fetchers.
Task on_lichess_user_changed(AppState&, Message::LichessUserChanged)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_lichess_color_selected(AppState&, Message::LichessColorSelected)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_fetch_lichess_games(AppState&, Message::FetchLichessGames)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_lichess_games_fetched(AppState&, Message::LichessGamesFetched)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_chesscom_user_changed(AppState&, Message::ChessComUserChanged)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_chesscom_color_selected(AppState&, Message::ChessComColorSelected)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_fetch_chesscom_games(AppState&, Message::FetchChessComGames)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_chesscom_games_fetched(AppState&, Message::ChessComGamesFetched)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_download_master_game(AppState&, Message::DownloadMasterGame)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on_master_game_downloaded(AppState&, Message::MasterGameDownloaded)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

// Game review, version check and player report.
Task on_player_report(AppState&, Message::PlayerReport)
{
    // FIXME: built with the game review, version check and player report
    return Task::none();
}

Task on_open_player_report(AppState&, Message::OpenPlayerReport)
{
    // FIXME: built with the game review, version check and player report
    return Task::none();
}

}
