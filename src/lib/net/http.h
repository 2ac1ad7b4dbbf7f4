// HTTP GET over libcurl: whole bodies and streamed downloads, TLS verified against the system's
// certificate store.
//
// The functions take full addresses. A caller that talks to a service takes the service's base
// address as a parameter ("https://host" with no trailing slash) and appends its path, with every
// outside value encoded by encode_path_segment or encode_query_value; the program passes the real
// constant and tests pass the address of a loopback server.
//
// Only https reaches outside hosts. Redirects are followed by this client itself, at most
// `max_redirects` times, each hop checked like the first address; the bearer token goes only to
// the origin (scheme, host, port) of the first address, never to a server a redirect points at.
//
// All calls block; run them on a worker thread. A stop request ends a transfer promptly, also
// while it waits for a silent server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include "base/result.h"

namespace net {
struct RequestOptions {
    std::string user_agent; // empty: no User-Agent header
    std::string accept; // empty: no Accept header
    std::string bearer_token; // empty: no Authorization header
    // A connection that is not up after this long fails.
    std::chrono::milliseconds connect_timeout { 15'000 };
    // A transfer slower than `low_speed_limit` bytes per second for `low_speed_time` fails; this
    // also catches a server that accepts the request and never answers.
    long low_speed_limit = 1;
    std::chrono::seconds low_speed_time { 30 };
    int max_redirects = 5;
    // Tests only: lets http:// reach 127.0.0.0/8, ::1 and localhost. The program never sets it.
    bool allow_plain_http_for_loopback = false;
};

struct Response {
    int status = 0;
    std::string body; // the bytes as received
    std::string content_type; // empty when the server named none
    std::string url; // the address that answered, after redirects
    // The wait that a "Retry-After" header asks for (seconds or a date), when it names one.
    std::optional<std::chrono::seconds> retry_after;

    bool is_success() const { return status >= 200 && status <= 299; }
};

// Any HTTP answer is a value, whatever its status; an error means no answer arrived (bad or
// refused address, a header value with a control character, connection, TLS, time-out, too many
// redirects, cancelled).
Result<Response> get(
    std::string_view url, const RequestOptions& options = {}, std::stop_token stop = {});

// The response itself when its status is 2xx, else an error "HTTP 404 Not Found".
Result<Response> require_success(Response response);

struct DownloadHandlers {
    // Once, after a 2xx status and before any body byte, with the length the server stated.
    std::function<Result<void>(std::optional<std::uint64_t> content_length)> on_start;
    // Each piece of the body as it arrives; an error ends the download with that error.
    std::function<Result<void>(std::span<const char> piece)> on_data;
    // After each piece: the bytes received so far and the stated length.
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> content_length)>
        on_progress;
};

struct DownloadSummary {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> content_length;
};

// Streams the body to the handlers. A status outside 2xx is an error ("HTTP 404 Not Found") and
// none of the error page reaches on_data. A body shorter than its stated length is an error.
Result<DownloadSummary> download(std::string_view url, const RequestOptions& options,
    const DownloadHandlers& handlers, std::stop_token stop = {});
}
