// Where the game fetchers find the two online services, and how long they wait for them.
#pragma once

#include <chrono>
#include <string>

namespace games {

inline constexpr const char* lichess_api_base = "https://lichess.org";
inline constexpr const char* chesscom_api_base = "https://api.chess.com";

struct GameServices {
    // Scheme and host (and port), no trailing slash.
    std::string lichess_base = lichess_api_base;
    std::string chesscom_base = chesscom_api_base;
    // A connection that is not up after this long fails, and so does an answer that stalls
    // this long, so a silent server cannot keep a fetch running for ever.
    std::chrono::milliseconds connect_timeout { 15'000 };
    std::chrono::seconds stall_timeout { 30 };
    bool allow_plain_http_for_loopback = false; // tests only
};

}
