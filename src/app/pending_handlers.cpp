// Handlings that the subsystems which own their work will build; until then each message of
// these families changes nothing and starts no task.
#include "app/handlers.h"

#include "model/state.h"

namespace app {

// Puzzles, panel pages, settings and downloads.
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
