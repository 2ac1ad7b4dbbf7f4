/*
 * Fetches one game by its id and hands it back as UTF-8 text. The id goes into the export address,
 * net::get performs the blocking request under the caller's time-outs and stop token, and the body
 * is decoded by the character set its content type names. A missing answer and a status outside
 * 2xx both come back as no value, so callers cannot tell them apart.
 */
#include "openings/master_game.h"

#include <fmt/format.h>
#include "base/utf8.h"
#include "net/http.h"
#include "net/url.h"

namespace openings {
namespace {
    std::string ascii_lower(std::string_view text)
    {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return out;
    }

    // The value of the "charset" parameter, lower case, quotes removed; empty when none.
    std::string charset_of(std::string_view content_type)
    {
        // The views below point into this copy, which is why the result is returned as a new
        // string. For example, text/plain; charset="ISO-8859-1" gives iso-8859-1.
        std::string lower = ascii_lower(content_type);
        std::string_view rest = lower;
        for (auto semicolon = rest.find(';'); semicolon != std::string_view::npos;
             semicolon = rest.find(';')) {
            // The media type before the first semicolon is dropped untested; the first charset
            // parameter wins.
            rest.remove_prefix(semicolon + 1);
            std::string_view parameter = rest.substr(0, rest.find(';'));
            while (!parameter.empty() && (parameter.front() == ' ' || parameter.front() == '\t'))
                parameter.remove_prefix(1);
            if (!parameter.starts_with("charset="))
                continue;
            parameter.remove_prefix(8);
            while (!parameter.empty() && (parameter.back() == ' ' || parameter.back() == '\t'))
                parameter.remove_suffix(1);
            if (parameter.size() >= 2 && parameter.front() == '"' && parameter.back() == '"')
                parameter = parameter.substr(1, parameter.size() - 2);
            return std::string(parameter);
        }
        return {};
    }

    bool is_latin1(const std::string& charset)
    {
        // Compares exactly, so the name must already be lower case.
        return charset == "iso-8859-1" || charset == "iso8859-1" || charset == "latin1"
            || charset == "latin-1" || charset == "l1" || charset == "iso_8859-1"
            || charset == "cp819" || charset == "ibm819";
    }
}

std::string game_export_url(std::string_view base, std::string_view id)
{
    return fmt::format(
        "{}/game/export/{}?clocks=false&evals=false", base, net::encode_path_segment(id));
}

std::string decode_body(std::string_view body, std::string_view content_type)
{
    if (!is_latin1(charset_of(content_type)))
        return base::to_valid_utf8(body);
    std::string text;
    text.reserve(body.size() + body.size() / 8);
    // A Latin-1 byte's value is its code point: 0xE9 becomes U+00E9, two bytes in UTF-8. The
    // unsigned cast keeps bytes from 0x80 up from turning negative.
    for (char byte : body)
        base::append_utf8(text, static_cast<unsigned char>(byte));
    return text;
}

std::optional<std::string> fetch_lichess_game(
    std::string_view id, const GameExportRequest& request, std::stop_token stop)
{
    net::RequestOptions options;
    options.user_agent = std::string(game_export_user_agent);
    options.connect_timeout = request.connect_timeout;
    options.low_speed_time = request.stall_timeout;
    options.allow_plain_http_for_loopback = request.allow_plain_http_for_loopback;
    auto response = net::get(game_export_url(request.base, id), options, stop);
    if (!response || !response->is_success())
        return std::nullopt;
    return decode_body(response->body, response->content_type);
}

}
