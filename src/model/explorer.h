// The masters explorer's answer for one position, and the cache of answers by position key
// (the FEN the board writes for the position, with the counters "0 1").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace openings {

struct LichessBookMove {
    std::string uci;
    std::string san;
    std::uint64_t white = 0;
    std::uint64_t draws = 0;
    std::uint64_t black = 0;
    std::optional<std::uint32_t> average_rating;
    bool operator==(const LichessBookMove&) const = default;
};

struct LichessOpening {
    std::string eco;
    std::string name;
    bool operator==(const LichessOpening&) const = default;
};

struct LichessPlayer {
    std::string name;
    std::optional<std::uint32_t> rating;
    bool operator==(const LichessPlayer&) const = default;
};

struct LichessTopGame {
    std::string id;
    std::optional<LichessPlayer> white;
    std::optional<LichessPlayer> black;
    std::optional<std::string> winner; // "white" or "black"; anything else is a draw
    std::optional<std::int32_t> year;
    bool operator==(const LichessTopGame&) const = default;
};

struct LichessBookResponse {
    std::uint64_t white = 0;
    std::uint64_t draws = 0;
    std::uint64_t black = 0;
    std::vector<LichessBookMove> moves;
    std::optional<LichessOpening> opening;
    std::vector<LichessTopGame> top_games; // "topGames" in JSON
    bool operator==(const LichessBookResponse&) const = default;
};

using MasterCache = std::unordered_map<std::string, LichessBookResponse>;

}
