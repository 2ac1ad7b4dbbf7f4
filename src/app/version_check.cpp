/*
 * Asks a server for its version record and decides whether one version is above another.
 * check_version runs fetch_version in the background, which requests the address, passes the body
 * to parse_version_info and gives up with a printed reason at the first failure. The outcome
 * returns as VersionChecked, without a record on failure. is_newer_version stands apart from the
 * request and compares two version texts.
 */
#include "app/version_check.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>
#include "base/json.h"

namespace app {
namespace {
    // The dot-separated numbers of a version, or none when any part is not a plain number.
    std::optional<std::vector<std::uint64_t>> version_numbers(std::string_view text)
    {
        std::vector<std::uint64_t> numbers;
        std::size_t start = 0;
        while (true) {
            // At the last part the search gives npos, and substr then cuts the length at the end
            // of the text.
            std::size_t dot = text.find('.', start);
            std::string_view part = text.substr(start, dot - start);
            // Eighteen digits stay below the limit of 64 bits, so the sum below cannot overflow.
            // Empty parts refuse "", "3..1" and "3.1.".
            if (part.empty() || part.size() > 18)
                return std::nullopt;
            std::uint64_t value = 0;
            for (char c : part) {
                if (c < '0' || c > '9')
                    return std::nullopt;
                value = value * 10 + static_cast<std::uint64_t>(c - '0');
            }
            numbers.push_back(value);
            if (dot == std::string_view::npos)
                return numbers;
            // After a trailing dot this equals the text's length, which substr still accepts; the
            // empty part is then refused.
            start = dot + 1;
        }
    }
}

Result<VersionInfo> parse_version_info(std::string_view body)
{
    // Lax where the answer allows it: a key given twice keeps its later value.
    auto document = base::read_json(body, base::RepeatedKey::LaterKept);
    if (!document)
        return fail("the answer is not JSON", "version check");
    const nlohmann::json& json = *document;
    if (!json.is_object())
        return fail("the answer is not a JSON object", "version check");
    // Treats a missing key and a value that is not a string alike. The keys are read in turn, so
    // the error names the first one that fails.
    auto text = [&](const char* key) -> Result<std::string> {
        auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return fail(std::string("no text \"") + key + "\" in the answer", "version check");
        return found->get<std::string>();
    };
    VersionInfo info;
    auto latest = text("latest_version");
    if (!latest)
        return tl::unexpected(latest.error());
    info.latest_version = *latest;
    // Only a JSON bool will do: 1 or "true" is refused.
    auto force = json.find("force_update");
    if (force == json.end() || !force->is_boolean())
        return fail("no bool \"force_update\" in the answer", "version check");
    info.force_update = force->get<bool>();
    auto url = text("download_url");
    if (!url)
        return tl::unexpected(url.error());
    info.download_url = *url;
    return info;
}

std::optional<VersionInfo> fetch_version(
    std::string_view base_url, std::int64_t now_seconds, const net::RequestOptions& options)
{
    // The base address is joined as it stands, so it should not end in a slash. The seconds make
    // the address differ between checks.
    std::string address = std::string(base_url) + "/version.json?t=" + std::to_string(now_seconds);
    auto response = net::get(address, options);
    if (!response) {
        std::printf("Request Error: %s\n", response.error().message.c_str());
        std::fflush(stdout);
        return std::nullopt;
    }
    auto info = parse_version_info(response->body);
    if (!info) {
        std::printf("JSON Parsing Error: %s\n", info.error().message.c_str());
        std::fflush(stdout);
        return std::nullopt;
    }
    return *info;
}

bool is_newer_version(std::string_view latest, std::string_view current)
{
    auto latest_numbers = version_numbers(latest);
    auto current_numbers = version_numbers(current);
    if (latest_numbers && current_numbers) {
        // Missing trailing parts count as zero: "3.1" is "3.1.0".
        std::size_t count = std::max(latest_numbers->size(), current_numbers->size());
        // Without the padding, 3.1.0 would rank above 3.1, because a longer vector is greater when
        // the shorter one is its beginning.
        latest_numbers->resize(count, 0);
        current_numbers->resize(count, 0);
        // The first differing number decides: for "3.1.2" against "3.2", [3,1,2] meets [3,2,0],
        // and 1 < 2 means not newer. Equal versions are not newer either.
        return *latest_numbers > *current_numbers;
    }
    return latest > current;
}

Task check_version(std::string base_url, net::RequestOptions options)
{
    return Task::perform(
        [base_url = std::move(base_url), options = std::move(options)] {
            // The clock is read when the task runs, not when it is built.
            auto now = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::system_clock::now().time_since_epoch());
            return fetch_version(base_url, now.count(), options);
        },
        [](std::optional<VersionInfo> info) { return Message(Message::VersionChecked { info }); });
}

}
