// Pieces of web addresses: percent-encoding and the parts a request checks before it is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {
// Every byte other than ASCII letters, digits, "-", ".", "_" and "~" becomes "%XX" (upper-case
// hex), so the text stays one path segment or one query value whatever it holds ("/", "?", "&",
// "#", blanks, UTF-8). Names and ids from outside go into addresses only through these.
std::string encode_path_segment(std::string_view text);
std::string encode_query_value(std::string_view text);

// The scheme, host and port of an absolute address; two addresses with equal origins talk to
// the same server. The scheme and host are lower case, the port is explicit.
struct Origin {
    std::string scheme;
    std::string host;
    int port = 0;
    bool operator==(const Origin&) const = default;
};
std::optional<Origin> origin_of(std::string_view url);

// 127.0.0.0/8, ::1 and "localhost".
bool is_loopback_host(std::string_view host);

// "404 Not Found"; a code without a registered reason phrase gives "599 <unknown status code>".
std::string status_line(int status);
}
