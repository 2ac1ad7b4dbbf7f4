// The player report of one online service: built from the games downloaded there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "model/player_report.h"

namespace games {

enum class TimeClass : std::uint8_t { Blitz, Rapid, Bullet };

// The report of one player's games on one service, from the PGN text downloaded there; never
// fails. The player is the side whose name equals `user` (letter case aside); games of other
// players are skipped, and at most 500 of the player's games are read.
PlayerReport build_player_report(
    std::string_view pgn, std::string_view user, std::string_view source);

// The characters between the line's first two double quotes; empty when it has fewer.
std::string quoted_header_value(std::string_view line);

// The time class of a game from its Event and TimeControl tags, if any.
std::optional<TimeClass> time_class_of(std::string_view event, std::string_view time_control);

}
