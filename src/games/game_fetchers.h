// Downloading a player's games of one colour from the two online services into a file of the
// data folder: Lichess as plain PGN, Chess.com gathered from the monthly archives and kept
// scrambled. Each fetch blocks; run it on a worker thread.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include "model/game_services.h"
#include "net/http.h"

namespace games {

inline constexpr std::string_view fetcher_user_agent = "Tarnwick/1.0";
inline constexpr std::size_t max_fetched_games = 1000;

// The files a fetch writes, by the colour it asked for.
std::string lichess_games_file(std::string_view colour); // "white": LichessWhite.pgn
std::string chesscom_games_file(bool black); // ChessComWhite.dat or ChessComBlack.dat

// base + "/api/games/user/{user}?max=1000&color={colour}", the name as one path segment.
std::string lichess_games_url(
    std::string_view base, std::string_view user, std::string_view colour);
// base + "/pub/player/{user}/games/archives", the name as one path segment.
std::string chesscom_archives_url(std::string_view base, std::string_view user);

// Sets the request's Accept header. A value with a control character (other than tab) or DEL
// is kept as it is, and the request then fails when it is sent.
void set_accept_header(net::RequestOptions&, std::string_view value);

// What a fetch ends with: the games' PGN text (none on any failure) and whether its file was
// written.
struct FetchedGames {
    std::optional<std::string> pgn;
    bool written = false;
};

// Up to 1000 games of the user with the colour "white" or "black" (any other text asks for
// Black's file name). Only a 2xx answer whose text is UTF-8 and not blank counts; it is
// written unchanged into `folder`.
FetchedGames fetch_lichess_games(std::string_view user, std::string_view colour,
    const GameServices&, const std::filesystem::path& folder, std::stop_token stop = {});

// Up to 1000 games in which the user (compared in lower case, whole name) had the colour,
// walking the archives from the newest; archives on another server than the service's are
// skipped. The text is written scrambled into `folder`; the plain text is handed back.
FetchedGames fetch_chesscom_games(std::string_view user, bool black, const GameServices&,
    const std::filesystem::path& folder, std::stop_token stop = {});

}
