// Downloading one of the explorer's top games from the game export as PGN text.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace openings {

inline constexpr std::string_view game_export_user_agent = "Tarnwick/1.0 (Orvel Danstrom)";

struct GameExportRequest {
    std::string base = "https://lichess.org"; // scheme and host, no trailing slash
    std::chrono::milliseconds connect_timeout { 15'000 };
    std::chrono::seconds stall_timeout { 30 };
    bool allow_plain_http_for_loopback = false; // tests only
};

// base + "/game/export/" + the id as one path segment + "?clocks=false&evals=false".
std::string game_export_url(std::string_view base, std::string_view id);

// The body as UTF-8 text, read in the character set the content type names (UTF-8 and ASCII,
// ISO-8859-1 and its aliases; UTF-8 when it names none or one of no other kind); each byte that
// does not decode becomes U+FFFD.
std::string decode_body(std::string_view body, std::string_view content_type);

// The game's PGN text; none when no answer came or the answer's status is outside 2xx. Blocks:
// run it on a worker thread.
std::optional<std::string> fetch_lichess_game(
    std::string_view id, const GameExportRequest& request = {}, std::stop_token stop = {});

}
