/*
 * Fetches a player's games of one colour over HTTP, writes them to a file in the given folder and
 * hands back the plain PGN text. For Lichess this is one request whose body is used as it is. For
 * Chess.com a JSON list of archive addresses is read first, then the archives are requested one
 * after another and the matching games joined. The file is written only once there is usable text,
 * so a failed download leaves an earlier file alone.
 */
#include "games/game_fetchers.h"

#include <nlohmann/json.hpp>
#include "base/files.h"
#include "base/json.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "net/url.h"
#include "openings/scrambled.h"

namespace games {
namespace {
    using nlohmann::json;

    bool is_blank(std::string_view text)
    {
        return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
    }

    net::RequestOptions request_options(const GameServices& services)
    {
        net::RequestOptions options;
        options.user_agent = std::string(fetcher_user_agent);
        options.connect_timeout = services.connect_timeout;
        options.low_speed_time = services.stall_timeout;
        options.allow_plain_http_for_loopback = services.allow_plain_http_for_loopback;
        return options;
    }

    // An answer read as JSON, whatever its status (an error answer holds none of the keys
    // read); a repeated key keeps its later value.
    std::optional<json> get_json(
        const std::string& url, const net::RequestOptions& options, std::stop_token stop)
    {
        auto response = net::get(url, options, stop);
        if (!response)
            return std::nullopt;
        auto document = base::read_json(response->body, base::RepeatedKey::LaterKept);
        if (!document)
            return std::nullopt;
        return std::move(*document);
    }

    // The pointer leads into object and is good only while that document lives, so callers keep
    // the parsed JSON in a local as long as they use it. A missing key and a value that is no
    // object both give null.
    const json* member(const json& object, const char* key)
    {
        if (!object.is_object())
            return nullptr;
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    const std::string* string_member(const json& object, const char* key)
    {
        const json* value = member(object, key);
        return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
    }

    bool written(const std::filesystem::path& file, std::string_view bytes)
    {
        return base::write_file_atomically(file, bytes).has_value();
    }
}

std::string lichess_games_file(std::string_view colour)
{
    return colour == "white" ? "LichessWhite.pgn" : "LichessBlack.pgn";
}

std::string chesscom_games_file(bool black)
{
    return black ? "ChessComBlack.dat" : "ChessComWhite.dat";
}

std::string lichess_games_url(std::string_view base, std::string_view user, std::string_view colour)
{
    // Encoding the name as one segment keeps a "/" in it from adding a level to the path.
    return std::string(base) + "/api/games/user/" + net::encode_path_segment(user)
        + "?max=1000&color=" + net::encode_query_value(colour);
}

std::string chesscom_archives_url(std::string_view base, std::string_view user)
{
    return std::string(base) + "/pub/player/" + net::encode_path_segment(user) + "/games/archives";
}

void set_accept_header(net::RequestOptions& options, std::string_view value)
{
    options.accept = std::string(value);
}

FetchedGames fetch_lichess_games(std::string_view user, std::string_view colour,
    const GameServices& services, const std::filesystem::path& folder, std::stop_token stop)
{
    net::RequestOptions options = request_options(services);
    set_accept_header(options, "application/x-chess-pgn");
    auto response = net::get(lichess_games_url(services.lichess_base, user, colour), options, stop);
    // An error page is no game list: it must not replace the last good file.
    if (!response || !response->is_success() || !base::is_valid_utf8(response->body)
        || is_blank(response->body))
        return {};
    FetchedGames fetched;
    // The write comes before the body is moved into pgn; the other way round it would read a
    // moved-from string. If the write fails, written is false but the text is still handed back.
    fetched.written = written(folder / lichess_games_file(colour), response->body);
    fetched.pgn = std::move(response->body);
    return fetched;
}

FetchedGames fetch_chesscom_games(std::string_view user, bool black, const GameServices& services,
    const std::filesystem::path& folder, std::stop_token stop)
{
    net::RequestOptions options = request_options(services);
    auto list = get_json(chesscom_archives_url(services.chesscom_base, user), options, stop);
    const json* archives = list ? member(*list, "archives") : nullptr;
    if (!archives || !archives->is_array() || archives->empty())
        return {};
    // The addresses come from the answer: only the service's own server is asked.
    auto service = net::origin_of(services.chesscom_base);
    // Lower-cased once here and compared with each game's name in lower case: "Knight" finds
    // "knight" but not "knight2".
    const std::string wanted_name = base::to_lower_unicode(user);
    const char* side = black ? "black" : "white";
    std::string text;
    std::size_t count = 0;
    // The limit is tested here and again for each game. With 990 games gathered, an archive
    // holding 40 matching ones adds its first ten, and no further archive is requested.
    for (auto it = archives->rbegin(); it != archives->rend() && count < max_fetched_games; ++it) {
        if (!it->is_string())
            continue;
        const std::string& address = it->get_ref<const std::string&>();
        // When the service's own address yields no origin, no archive is requested at all.
        if (!service || net::origin_of(address) != service)
            continue;
        auto archive = get_json(address, options, stop);
        const json* games = archive ? member(*archive, "games") : nullptr;
        // An archive that cannot be fetched or read is passed over and the walk goes on, so a
        // result may lack some games and still count.
        if (!games || !games->is_array())
            continue;
        for (const json& game : *games) {
            if (count >= max_fetched_games)
                break;
            const json* player = member(game, side);
            const std::string* name = player ? string_member(*player, "username") : nullptr;
            const std::string* pgn = string_member(game, "pgn");
            if (!name || !pgn || base::to_lower_unicode(*name) != wanted_name)
                continue;
            text += *pgn;
            // The line breaks set this game apart from the next one in the joined text.
            text += "\n\n";
            ++count;
        }
    }
    // Reached when no game matched as well as when the archives failed; returning here keeps the
    // file of an earlier fetch.
    if (is_blank(text))
        return {};
    FetchedGames fetched;
    fetched.written = written(folder / chesscom_games_file(black), openings::scramble(text));
    fetched.pgn = std::move(text);
    return fetched;
}

}
