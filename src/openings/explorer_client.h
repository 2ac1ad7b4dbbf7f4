// The masters opening explorer: the request for one position, the strict reading of its JSON
// records, and the answer.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <nlohmann/json_fwd.hpp>
#include <tl/expected.hpp>
#include "base/result.h"
#include "model/explorer.h"

namespace openings {

inline constexpr std::string_view masters_explorer_base = "https://explorer.lichess.ovh";
inline constexpr std::string_view explorer_user_agent = "Tarnwick/1.0";

// The position key with every " " as "%20" and then every "/" as "%2F", nothing else changed.
std::string escape_fen_for_query(std::string_view fen);
// base + "/masters?fen=" + the escaped key.
std::string masters_explorer_url(std::string_view base, std::string_view fen);

// The records read strictly: unknown keys are skipped; a duplicate key, a missing required key,
// a count given as null, a number that is negative, a fraction or out of its field's range, or
// a value of the wrong kind fails the whole record.
Result<LichessBookResponse> book_response_from_json(const nlohmann::json&);
Result<LichessBookResponse> read_book_response(std::string_view text);

inline LichessBookResponse clone_book_response(const LichessBookResponse& response)
{
    return response; // the records own all their texts and lists
}

// Why no answer came. The service refuses anonymous or badly authorised requests (401) and
// limits their rate (429); a caller that asks many positions stops on those two.
enum class ExplorerFailure { Unauthorized, RateLimited, Failed };
struct ExplorerError {
    ExplorerFailure kind = ExplorerFailure::Failed;
    std::string message;
    std::optional<std::chrono::seconds> retry_after; // what a refusal's "Retry-After" asked for
    bool operator==(const ExplorerError&) const = default;
};

struct ExplorerRequest {
    std::string base = std::string(masters_explorer_base); // scheme and host, no trailing slash
    // Sent as a bearer token when not blank after trimming; a token with a control character
    // other than tab fails the request before anything is sent.
    std::string token;
    // A connection or an answer that stalls this long fails.
    std::chrono::milliseconds connect_timeout { 15'000 };
    std::chrono::seconds stall_timeout { 30 };
    bool allow_plain_http_for_loopback = false; // tests only
};

// Asks the explorer about one position (its key, the FEN with the counters "0 1"). Blocks: run
// it on a worker thread.
tl::expected<LichessBookResponse, ExplorerError> query_masters_explorer(
    std::string_view fen, const ExplorerRequest&, std::stop_token stop = {});

// The answer as the program takes it: the position that was asked for (also when the board has
// moved on by the time it arrives) and the answer, absent on every failure; `failure` tells why.
struct ExplorerAnswer {
    std::string fen;
    std::optional<LichessBookResponse> answer;
    std::optional<ExplorerFailure> failure;
};
ExplorerAnswer fetch_explorer_answer(
    std::string fen, const ExplorerRequest&, std::stop_token stop = {});

}
