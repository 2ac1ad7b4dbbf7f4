// The one JSON reader of outside text: one value, white space around it and nothing else,
// numbers kept as the kind they are written as (whole, negative whole, fraction), nesting
// limited so that a hostile document cannot grow without end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <nlohmann/json_fwd.hpp>
#include "base/result.h"

namespace base {

// What a key that its object already holds does.
enum class RepeatedKey {
    Refused,
    LaterKept,
    // The outermost object keeps the later value; nested objects refuse a repeated key.
    LaterKeptAtTopLevel,
};

inline constexpr std::size_t max_json_depth = 64; // open objects and arrays, counted together

Result<nlohmann::json> read_json(std::string_view text, RepeatedKey repeated_key);

// Appends `utf8` as a JSON string, quotes included: '"', '\\' and the control characters escaped
// (the short forms where JSON has them), everything else as it stands.
void append_json_string(std::string& out, std::string_view utf8);

}
