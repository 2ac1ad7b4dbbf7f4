/*
 * Checks that a link is a web link with a host and hands it to the launcher program as a single
 * argument. The checks run before any process starts, and the wait option decides whether the
 * launcher's exit status is part of the result.
 */
#include "platform/launcher.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include "platform/child_process.h"

namespace platform {
namespace {
    // The scheme is compared in lower case, so "HTTPS" passes. It must be the whole text before
    // "://", which also keeps out a link that starts with a dash.
    bool has_web_scheme(std::string_view url)
    {
        auto colon = url.find("://");
        if (colon == std::string_view::npos)
            return false;
        std::string scheme(url.substr(0, colon));
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return scheme == "http" || scheme == "https";
    }

    // Needs a "://" in the link, which has_web_scheme has established by then. The authority
    // "user@host:8080" is cut to "host:8080" and passes, while "user@" and ":80" have no host and
    // fail.
    bool has_host(std::string_view url)
    {
        std::string_view rest = url.substr(url.find("://") + 3);
        std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
        if (auto at = authority.rfind('@'); at != std::string_view::npos)
            authority = authority.substr(at + 1);
        return !authority.empty() && authority.front() != ':';
    }

    // The unsigned parameter matters: as negative chars, UTF-8 bytes from 0x80 up would fall under
    // the 0x20 limit and be refused.
    bool is_clean(std::string_view url)
    {
        return std::none_of(
            url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
    }

    Result<void> check_web_link(std::string_view url)
    {
        if (!is_clean(url) || !has_web_scheme(url) || !has_host(url))
            return fail("only http and https links are opened", std::string(url));
        return {};
    }
}

Result<void> open_url(std::string_view url, const LauncherOptions& options)
{
    if (auto checked = check_web_link(url); !checked)
        return checked;
    std::vector<std::string> arguments { std::string(url) };
    // Without waiting, only a failure to start is reported to the caller.
    if (options.wait == LauncherWait::No)
        return start_program(options.program, arguments);
    auto run = run_program(options.program, arguments);
    if (!run)
        return tl::unexpected(run.error());
    if (run->exit_code != 0)
        return fail(
            fmt::format("the launcher ended with status {}", run->exit_code), options.program);
    return {};
}
}
