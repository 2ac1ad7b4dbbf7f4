// The game fetchers' handlers (fetcher_handlers.cpp): the two cards' names and colours, the
// downloads, and the fetched games made the library and the saved game database.
#pragma once

#include "app/task.h"
#include "model/game_services.h"

namespace app {

Task on(AppState&, Message::LichessUserChanged);
Task on(AppState&, const Message::LichessColorSelected&);
Task on(AppState&, const Message::FetchLichessGames&);
Task on(AppState&, Message::LichessGamesFetched);
Task on(AppState&, Message::ChessComUserChanged);
Task on(AppState&, const Message::ChessComColorSelected&);
Task on(AppState&, const Message::FetchChessComGames&);
Task on(AppState&, Message::ChessComGamesFetched);

// The downloads, each delivering its fetched message with the colour it asked for; the files go
// to the data folder.
Task fetch_lichess_games(std::string user, Colour colour, games::GameServices services);
Task fetch_chesscom_games(std::string user, Colour colour, games::GameServices services);

}
