/*
 * Turns untrusted text into address parts and takes addresses apart for comparison. Both encoders
 * share one percent-encoding routine. For parsing, libcurl's URL handle does the work: the address
 * goes in whole, then scheme, host and port are read out and normalised into an Origin. The
 * loopback test and the status line work on plain values, without libcurl. Nothing here keeps
 * state between calls, and a refused address comes back as an empty optional, not an exception.
 */
#include "net/url.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <curl/curl.h>
#include <fmt/format.h>

namespace net {
namespace {
    // Takes an unsigned char because std::isalnum is undefined for negative values, which a plain
    // char above 0x7F may have. Its answer for such bytes depends on the C locale, so
    // percent_encode tests for ASCII first.
    bool is_unreserved(unsigned char byte)
    {
        return std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    }

    std::string percent_encode(std::string_view text)
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string out;
        // A lower bound: each escaped byte takes three characters, so the string may still grow.
        out.reserve(text.size());
        for (unsigned char byte : text) {
            if (byte < 0x80 && is_unreserved(byte)) {
                out += static_cast<char>(byte);
            } else {
                // The high four bits pick the first digit and the low four the second: "/" is
                // 0x2F, giving 2 and 15, so "%2F". UTF-8 is escaped byte by byte, so "é" (C3 A9)
                // becomes "%C3%A9". An existing "%" is escaped too, so encoding a text twice
                // changes it twice.
                out += '%';
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            }
        }
        return out;
    }

    std::string lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    // Lets unique_ptr release the handle on each early return of origin_of.
    struct UrlDeleter {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };

    // Reads one part of a parsed address, or none when libcurl reports an error, for example
    // because the part is absent. libcurl allocates the text, so it is copied into a string and
    // then given back with curl_free.
    std::optional<std::string> url_part(CURLU* handle, CURLUPart part, unsigned flags)
    {
        char* value = nullptr;
        if (curl_url_get(handle, part, &value, flags) != CURLUE_OK)
            return std::nullopt;
        std::string text(value);
        curl_free(value);
        return text;
    }
}

std::string encode_path_segment(std::string_view text)
{
    return percent_encode(text);
}

std::string encode_query_value(std::string_view text)
{
    return percent_encode(text);
}

std::optional<Origin> origin_of(std::string_view url)
{
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle)
        return std::nullopt;
    // The URL API wants a terminated string; an embedded NUL makes the address invalid anyway.
    if (url.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string text(url);
    // Without flags libcurl guesses no scheme, so "example.com/a" is refused and only absolute
    // addresses get through.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = url_part(handle.get(), CURLUPART_SCHEME, 0);
    auto host = url_part(handle.get(), CURLUPART_HOST, 0);
    auto port = url_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port)
        return std::nullopt;
    return Origin { lower(*scheme), lower(*host), std::atoi(port->c_str()) };
}

bool is_loopback_host(std::string_view host)
{
    // libcurl returns an IPv6 host with its brackets, so both spellings are accepted. The
    // comparison is case-sensitive; origin_of already gives lower case.
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    // A dotted IPv4 literal in 127.0.0.0/8: four decimal parts, the first one 127.
    if (!host.starts_with("127."))
        return false;
    int parts = 0;
    std::size_t start = 0;
    // The bound includes host.size() so that a trailing dot yields one more, empty part and is
    // refused. After the last part, start is size + 1 and the loop ends.
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos)
            end = host.size();
        std::string_view part = host.substr(start, end - start);
        if (part.empty() || part.size() > 3
            || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })
            || std::atoi(std::string(part).c_str()) > 255)
            return false;
        ++parts;
        start = end + 1;
    }
    // Short forms are refused: "127.1" has valid parts, but only two of them.
    return parts == 4;
}

std::string status_line(int status)
{
    static constexpr std::pair<int, std::string_view> phrases[] = {
        { 100, "Continue" },
        { 101, "Switching Protocols" },
        { 102, "Processing" },
        { 103, "Early Hints" },
        { 200, "OK" },
        { 201, "Created" },
        { 202, "Accepted" },
        { 203, "Non Authoritative Information" },
        { 204, "No Content" },
        { 205, "Reset Content" },
        { 206, "Partial Content" },
        { 207, "Multi-Status" },
        { 208, "Already Reported" },
        { 226, "IM Used" },
        { 300, "Multiple Choices" },
        { 301, "Moved Permanently" },
        { 302, "Found" },
        { 303, "See Other" },
        { 304, "Not Modified" },
        { 305, "Use Proxy" },
        { 307, "Temporary Redirect" },
        { 308, "Permanent Redirect" },
        { 400, "Bad Request" },
        { 401, "Unauthorized" },
        { 402, "Payment Required" },
        { 403, "Forbidden" },
        { 404, "Not Found" },
        { 405, "Method Not Allowed" },
        { 406, "Not Acceptable" },
        { 407, "Proxy Authentication Required" },
        { 408, "Request Timeout" },
        { 409, "Conflict" },
        { 410, "Gone" },
        { 411, "Length Required" },
        { 412, "Precondition Failed" },
        { 413, "Payload Too Large" },
        { 414, "URI Too Long" },
        { 415, "Unsupported Media Type" },
        { 416, "Range Not Satisfiable" },
        { 417, "Expectation Failed" },
        { 418, "I'm a teapot" },
        { 421, "Misdirected Request" },
        { 422, "Unprocessable Entity" },
        { 423, "Locked" },
        { 424, "Failed Dependency" },
        { 426, "Upgrade Required" },
        { 428, "Precondition Required" },
        { 429, "Too Many Requests" },
        { 431, "Request Header Fields Too Large" },
        { 451, "Unavailable For Legal Reasons" },
        { 500, "Internal Server Error" },
        { 501, "Not Implemented" },
        { 502, "Bad Gateway" },
        { 503, "Service Unavailable" },
        { 504, "Gateway Timeout" },
        { 505, "HTTP Version Not Supported" },
        { 506, "Variant Also Negotiates" },
        { 507, "Insufficient Storage" },
        { 508, "Loop Detected" },
        { 510, "Not Extended" },
        { 511, "Network Authentication Required" },
    };
    // A linear search, so the lookup does not depend on the table's order. Codes outside the table
    // fall through to the fallback text.
    for (const auto& [code, phrase] : phrases) {
        if (code == status)
            return fmt::format("{} {}", status, phrase);
    }
    return fmt::format("{} <unknown status code>", status);
}
}
