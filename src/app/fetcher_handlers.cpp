// The game fetchers' handlings.
#include "app/fetcher_handlers.h"

#include <utility>
#include "app/settings.h"
#include "app/tasks.h"
#include "games/game_fetchers.h"
#include "model/state.h"
#include "platform/app_data.h"

namespace app {
namespace {
    // Zero is white and every other value black, the same split as the `colour != 0` tests for
    // Chess.com.
    const char* colour_text(Colour colour)
    {
        return colour == 0 ? "white" : "black";
    }

    // Empty text is blank as well, since the search then finds nothing and returns npos.
    bool is_blank(const std::string& text)
    {
        return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    }

    // The fetched file becomes the game database, in the state and in settings.json.
    void use_as_database(AppState& state, const std::string& path)
    {
        // The path lives in three places that must agree: the settings tab's text, the settings in
        // the state and the settings file. The file is changed through a callback that sets this
        // one field.
        state.settings_tab.pgn_path_text = path;
        state.settings.pgn_database_path = path;
        modify_settings(
            settings_path(), [&](PellmoraConfig& settings) { settings.pgn_database_path = path; });
    }

    // The fetched games go to the library either way; only a file that was written becomes the
    // database, so a failed write keeps the database the settings name.
    Task take_fetched(AppState& state, std::string pgn, bool written, const std::string& path,
        std::string& status, const char* done, const char* unsaved)
    {
        // `status` refers to the status field of the card that asked, so one function serves both
        // sites.
        if (written) {
            status = done;
            use_as_database(state, path);
        } else {
            status = std::string(unsaved) + path;
        }
        // The library gets its copy before the text is moved into the loading task; in the reverse
        // order it would copy from a moved-from string.
        state.library_pgn_text = pgn;
        state.panel_tab = views::PanelTab::GameLibrary;
        return load_games_from_text(std::move(pgn));
    }
}

Task fetch_lichess_games(std::string user, Colour colour, games::GameServices services)
{
    // The work owns its copies of the name, colour and services, so it does not touch the state,
    // which may change during the download.
    return Task::perform(
        [user = std::move(user), colour, services = std::move(services)] {
            // The file name serves here only to find the data folder: parent_path drops it again,
            // and the fetcher receives the folder.
            std::string file = games::lichess_games_file(colour_text(colour));
            return games::fetch_lichess_games(
                user, colour_text(colour), services, platform::app_data_path(file).parent_path());
        },
        [colour](games::FetchedGames fetched) {
            // The colour travels with the answer, so the result stays tied to the request even if
            // another colour is selected meanwhile.
            return Message::LichessGamesFetched { std::move(fetched.pgn), colour, fetched.written };
        });
}

Task fetch_chesscom_games(std::string user, Colour colour, games::GameServices services)
{
    return Task::perform(
        [user = std::move(user), colour, services = std::move(services)] {
            // The Chess.com functions take a flag that is true for black, where the Lichess ones
            // take the colour as text.
            std::string file = games::chesscom_games_file(colour != 0);
            return games::fetch_chesscom_games(
                user, colour != 0, services, platform::app_data_path(file).parent_path());
        },
        [colour](games::FetchedGames fetched) {
            return Message::ChessComGamesFetched { std::move(fetched.pgn), colour,
                fetched.written };
        });
}

Task on(AppState& state, Message::LichessUserChanged message)
{
    state.lichess_user = std::move(message.text);
    return Task::none();
}

Task on(AppState& state, const Message::LichessColorSelected& message)
{
    state.lichess_color = message.colour;
    return Task::none();
}

Task on(AppState& state, const Message::FetchLichessGames&)
{
    // Tested before the fetching flag is set, because no answer would arrive to clear the flag
    // again.
    if (is_blank(state.lichess_user)) {
        state.lichess_status = "Please enter a Lichess username.";
        return Task::none();
    }
    state.lichess_fetching = true;
    state.lichess_status = "Fetching last 1000 games for " + state.lichess_user + "...";
    return fetch_lichess_games(state.lichess_user, state.lichess_color, state.game_services);
}

Task on(AppState& state, Message::LichessGamesFetched message)
{
    // Cleared first, so that success and failure both end the fetching state.
    state.lichess_fetching = false;
    // No text means the download failed. Text with `written` false is another case: the games are
    // there but not on disk, and take_fetched still loads them.
    if (!message.pgn) {
        state.lichess_status = "Failed to fetch. Check username or internet connection.";
        return Task::none();
    }
    // Built from the message's colour and not from state.lichess_color, which may have changed
    // since the request. It has to name the file the download wrote, as it becomes the database
    // path.
    std::string path
        = platform::app_data_path(games::lichess_games_file(colour_text(message.colour))).string();
    return take_fetched(state, std::move(*message.pgn), message.written, path, state.lichess_status,
        "Games fetched successfully! Loading into PGN...",
        "Games fetched, but they could not be saved to ");
}

Task on(AppState& state, Message::ChessComUserChanged message)
{
    state.chesscom_user = std::move(message.text);
    return Task::none();
}

Task on(AppState& state, const Message::ChessComColorSelected& message)
{
    state.chesscom_color = message.colour;
    return Task::none();
}

Task on(AppState& state, const Message::FetchChessComGames&)
{
    // As for Lichess, a blank name ends here with only the status changed and no download started.
    if (is_blank(state.chesscom_user)) {
        state.chesscom_status = "Please enter a Chess.com username.";
        return Task::none();
    }
    state.chesscom_fetching = true;
    return fetch_chesscom_games(state.chesscom_user, state.chesscom_color, state.game_services);
}

Task on(AppState& state, Message::ChessComGamesFetched message)
{
    // The Chess.com card has its own flag and status, so both downloads can run at once without
    // disturbing each other's display.
    state.chesscom_fetching = false;
    if (!message.pgn) {
        state.chesscom_status = "Failed to fetch Chess.com games.";
        return Task::none();
    }
    // Derived with the same call as in the download, so both arrive at the same file; colour 1,
    // for example, gives true and so black's file.
    std::string path
        = platform::app_data_path(games::chesscom_games_file(message.colour != 0)).string();
    return take_fetched(state, std::move(*message.pgn), message.written, path,
        state.chesscom_status, "Chess.com games loaded!",
        "Chess.com games loaded, but they could not be saved to ");
}

}
