// The check for a newer version on the maker's server, once at start and on request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "app/task.h"
#include "model/version.h"
#include "net/http.h"

namespace app {

// The maker's version server; tests pass the address of a server of their own.
inline constexpr std::string_view version_server = "https://updates.tarnwick.app";

// The server's answer read from its body: an object with the text "latest_version", the bool
// "force_update" and the text "download_url"; other keys are ignored. The error says what is
// missing or malformed.
Result<VersionInfo> parse_version_info(std::string_view body);

// Asks `base_url` for "/version.json?t=<seconds since 1970>" and reads the answer, whatever the
// HTTP status; none when the request or the reading failed (the reason goes to standard output).
std::optional<VersionInfo> fetch_version(
    std::string_view base_url, std::int64_t now_seconds, const net::RequestOptions& options = {});

// Whether `latest` names a version above `current`. Versions made of dot-separated numbers are
// compared number by number ("10.0.0" is above "3.1.0", "3.1" is "3.1.0"); any other text is
// compared byte by byte, the longer text above where the shorter one ends.
bool is_newer_version(std::string_view latest, std::string_view current = program_version);

// Delivers VersionChecked with the server's answer, or none when the request or its reading
// failed.
Task check_version(
    std::string base_url = std::string(version_server), net::RequestOptions options = {});

}
