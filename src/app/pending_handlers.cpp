// Handlings that the subsystems which own their work will build; until then each message of
// these families changes nothing and starts no task.
#include "app/pending_handlers.h"

#include "model/state.h"

namespace app {

// Master moves, game library and game fetchers.
Task on(AppState&, const Message::LichessUserChanged&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on(AppState&, const Message::LichessColorSelected&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on(AppState&, const Message::FetchLichessGames&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on(AppState&, const Message::LichessGamesFetched&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on(AppState&, const Message::ChessComUserChanged&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on(AppState&, const Message::ChessComColorSelected&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on(AppState&, const Message::FetchChessComGames&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

Task on(AppState&, const Message::ChessComGamesFetched&)
{
    // FIXME: built with the master moves, game library and game fetchers
    return Task::none();
}

}
