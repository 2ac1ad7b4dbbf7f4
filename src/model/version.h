// The program's version and the version server's answer.
#pragma once

#include <string>
#include <string_view>

namespace app {

inline constexpr std::string_view program_version = "3.1.0";
inline constexpr std::string_view window_title = "Tarnwick v3.1.0";

struct VersionInfo {
    std::string latest_version;
    bool force_update = false; // required in the answer; nothing reads it
    std::string download_url;
    bool operator==(const VersionInfo&) const = default;
};

}
