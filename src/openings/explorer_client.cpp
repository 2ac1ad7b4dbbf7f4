/*
 * Asks the masters opening explorer about one position and turns its JSON answer into the
 * program's records. A request runs from the escaped URL through net::get and the status checks to
 * read_book_response, which parses the text and hands it to the record readers. Those wrap a JSON
 * object in an ObjectReader and collect its fields with take, so a record comes out whole or as
 * one error that names the path of the bad field. Nothing is kept between calls.
 */
#include "openings/explorer_client.h"

#include <cstdint>
#include <limits>
#include <vector>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include "base/json.h"
#include "net/http.h"
#include "net/url.h"

namespace openings {
namespace {
    using nlohmann::json;

    // One JSON object of a record, read field by field with the shared rules.
    class ObjectReader {
    public:
        // Keeps a reference to value, so the JSON must outlive the reader. The path in where is
        // used for error texts and is empty for the outermost object.
        ObjectReader(const json& value, std::string where)
            : m_value(value)
            , m_where(std::move(where))
        {
        }

        // Run before the fields are read: find() on a list or a number acts as if the key were
        // missing, so optional fields would pass unnoticed.
        Result<void> check_object() const
        {
            if (!m_value.is_object())
                return fail("expected an object", m_where);
            return {};
        }

        // Null for a missing key. A key whose value is JSON null gives a pointer to that null, so
        // callers can treat the two cases differently.
        const json* find(const char* key) const
        {
            auto it = m_value.find(key);
            return it == m_value.end() ? nullptr : &*it;
        }

        // The key "eco" inside "opening" gives "opening.eco"; at the outermost level the key
        // stands alone.
        std::string where(const char* key) const
        {
            return m_where.empty() ? key : m_where + "." + key;
        }

        // A required text: a missing key and a null both fail, while an empty text passes.
        Result<std::string> text(const char* key) const
        {
            const json* value = find(key);
            if (!value)
                return fail("missing", where(key));
            if (!value->is_string())
                return fail("expected a text", where(key));
            return value->get<std::string>();
        }

        // Missing and null both give an empty optional; an empty text stays a present value.
        Result<std::optional<std::string>> optional_text(const char* key) const
        {
            const json* value = find(key);
            if (!value || value->is_null())
                return std::optional<std::string> {};
            if (!value->is_string())
                return fail("expected a text or null", where(key));
            return std::optional<std::string>(value->get<std::string>());
        }

        // A count: missing is 0; null, a negative number, a fraction or a number past 2^64 - 1
        // is an error.
        Result<std::uint64_t> count(const char* key) const
        {
            const json* value = find(key);
            if (!value)
                return 0;
            // The library's unsigned kind leaves out negative and floating-point numbers, so 12.0
            // fails although it is whole.
            if (!value->is_number_unsigned())
                return fail("expected a whole number from 0 to 2^64-1", where(key));
            return value->get<std::uint64_t>();
        }

        // Missing or null is empty; 4294967295 passes and 4294967296 fails.
        Result<std::optional<std::uint32_t>> optional_u32(const char* key) const
        {
            const json* value = find(key);
            if (!value || value->is_null())
                return std::optional<std::uint32_t> {};
            if (!value->is_number_unsigned()
                || value->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
                return fail("expected a whole number from 0 to 2^32-1 or null", where(key));
            return std::optional<std::uint32_t>(
                static_cast<std::uint32_t>(value->get<std::uint64_t>()));
        }

        // Missing or null is empty; a number must lie from -2147483648 to 2147483647.
        Result<std::optional<std::int32_t>> optional_i32(const char* key) const
        {
            const json* value = find(key);
            if (!value || value->is_null())
                return std::optional<std::int32_t> {};
            bool fits = false;
            std::int64_t number = 0;
            // is_number_integer() is true for unsigned numbers too, so those are taken first:
            // 2^64-1 read as a signed 64-bit number would become -1 and pass the range check.
            if (value->is_number_unsigned()) {
                fits = value->get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
                number = fits ? static_cast<std::int64_t>(value->get<std::uint64_t>()) : 0;
            } else if (value->is_number_integer()) {
                number = value->get<std::int64_t>();
                fits = number >= std::numeric_limits<std::int32_t>::min()
                    && number <= std::numeric_limits<std::int32_t>::max();
            }
            // Still false here for a fraction and for a value that is not a number.
            if (!fits)
                return fail("expected a signed 32-bit whole number or null", where(key));
            return std::optional<std::int32_t>(static_cast<std::int32_t>(number));
        }

        // A list that may be missing (empty) but not null.
        template <typename Item, typename ReadItem>
        Result<std::vector<Item>> list(const char* key, ReadItem read_item) const
        {
            std::vector<Item> items;
            const json* value = find(key);
            if (!value)
                return items;
            if (!value->is_array())
                return fail("expected a list", where(key));
            // The path carries the index, as in "moves[2]"; the first bad item fails the whole
            // list.
            for (std::size_t i = 0; i < value->size(); ++i) {
                auto item = read_item((*value)[i], fmt::format("{}[{}]", where(key), i));
                if (!item)
                    return tl::unexpected(item.error());
                items.push_back(std::move(*item));
            }
            return items;
        }

        // Missing or null gives an empty optional, but a record that is present must read without
        // error: a bad one is reported, not treated as absent.
        template <typename Item, typename ReadItem>
        Result<std::optional<Item>> optional_record(const char* key, ReadItem read_item) const
        {
            const json* value = find(key);
            if (!value || value->is_null())
                return std::optional<Item> {};
            auto item = read_item(*value, where(key));
            if (!item)
                return tl::unexpected(item.error());
            return std::optional<Item>(std::move(*item));
        }

    private:
        const json& m_value;
        std::string m_where;
    };

    // Takes the value, or keeps the first error met.
    template <typename T> void take(T& target, Result<T> result, std::optional<Error>& error)
    {
        // On failure the target keeps what it had. The remaining reads of the record still run, so
        // the error reported is the first in the order of the take calls, not in the order of the
        // document.
        if (result)
            target = std::move(*result);
        else if (!error)
            error = result.error();
    }

    // The uci and san texts are required; a missing count is 0 and the average rating may be
    // absent.
    Result<LichessBookMove> read_move(const json& value, const std::string& where)
    {
        ObjectReader reader(value, where);
        if (auto ok = reader.check_object(); !ok)
            return tl::unexpected(ok.error());
        std::optional<Error> error;
        LichessBookMove move;
        take(move.uci, reader.text("uci"), error);
        take(move.san, reader.text("san"), error);
        take(move.white, reader.count("white"), error);
        take(move.draws, reader.count("draws"), error);
        take(move.black, reader.count("black"), error);
        take(move.average_rating, reader.optional_u32("average_rating"), error);
        if (error)
            return tl::unexpected(*error);
        return move;
    }

    Result<LichessOpening> read_opening(const json& value, const std::string& where)
    {
        ObjectReader reader(value, where);
        if (auto ok = reader.check_object(); !ok)
            return tl::unexpected(ok.error());
        std::optional<Error> error;
        LichessOpening opening;
        take(opening.eco, reader.text("eco"), error);
        take(opening.name, reader.text("name"), error);
        if (error)
            return tl::unexpected(*error);
        return opening;
    }

    // The name is required, the rating may be absent or null.
    Result<LichessPlayer> read_player(const json& value, const std::string& where)
    {
        ObjectReader reader(value, where);
        if (auto ok = reader.check_object(); !ok)
            return tl::unexpected(ok.error());
        std::optional<Error> error;
        LichessPlayer player;
        take(player.name, reader.text("name"), error);
        take(player.rating, reader.optional_u32("rating"), error);
        if (error)
            return tl::unexpected(*error);
        return player;
    }

    // Only the id is required; a game without players, winner or year still reads.
    Result<LichessTopGame> read_top_game(const json& value, const std::string& where)
    {
        ObjectReader reader(value, where);
        if (auto ok = reader.check_object(); !ok)
            return tl::unexpected(ok.error());
        std::optional<Error> error;
        LichessTopGame game;
        take(game.id, reader.text("id"), error);
        take(game.white, reader.optional_record<LichessPlayer>("white", read_player), error);
        take(game.black, reader.optional_record<LichessPlayer>("black", read_player), error);
        take(game.winner, reader.optional_text("winner"), error);
        take(game.year, reader.optional_i32("year"), error);
        if (error)
            return tl::unexpected(*error);
        return game;
    }

    // Removes ASCII blanks at both ends, whatever the locale; a text of nothing but blanks becomes
    // empty.
    std::string trimmed(std::string_view text)
    {
        auto blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        return std::string(text);
    }

} // namespace

// The second pass cannot disturb the first, as "%20" holds no slash. "8/8 w - - 0 1" becomes
// "8%2F8%20w%20-%20-%200%201".
std::string escape_fen_for_query(std::string_view fen)
{
    std::string blanks;
    for (char c : fen)
        blanks += c == ' ' ? std::string("%20") : std::string(1, c);
    std::string out;
    for (char c : blanks)
        out += c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
}

std::string masters_explorer_url(std::string_view base, std::string_view fen)
{
    return fmt::format("{}/masters?fen={}", base, escape_fen_for_query(fen));
}

// No key is required at this level, so an empty object reads as zero counts, empty lists and no
// opening; check_object() keeps a list such as [] from passing the same way.
Result<LichessBookResponse> book_response_from_json(const json& value)
{
    ObjectReader reader(value, "");
    if (auto ok = reader.check_object(); !ok)
        return tl::unexpected(ok.error());
    std::optional<Error> error;
    LichessBookResponse response;
    take(response.white, reader.count("white"), error);
    take(response.draws, reader.count("draws"), error);
    take(response.black, reader.count("black"), error);
    take(response.moves, reader.list<LichessBookMove>("moves", read_move), error);
    take(response.opening, reader.optional_record<LichessOpening>("opening", read_opening), error);
    take(response.top_games, reader.list<LichessTopGame>("topGames", read_top_game), error);
    if (error)
        return tl::unexpected(*error);
    return response;
}

// Repeated keys have to be refused while parsing: the parsed object holds one value per key, so
// the record readers could no longer notice them.
Result<LichessBookResponse> read_book_response(std::string_view text)
{
    auto value = base::read_json(text, base::RepeatedKey::Refused);
    if (!value)
        return tl::unexpected(value.error());
    return book_response_from_json(*value);
}

tl::expected<LichessBookResponse, ExplorerError> query_masters_explorer(
    std::string_view fen, const ExplorerRequest& request, std::stop_token stop)
{
    net::RequestOptions options;
    options.user_agent = std::string(explorer_user_agent);
    options.accept = "application/json";
    options.bearer_token = trimmed(request.token);
    options.connect_timeout = request.connect_timeout;
    options.low_speed_time = request.stall_timeout;
    options.allow_plain_http_for_loopback = request.allow_plain_http_for_loopback;

    // Builds the error value for the returns below; the retry time stays empty unless the caller
    // passes one.
    auto failed = [](ExplorerFailure kind, std::string message,
                      std::optional<std::chrono::seconds> retry_after = std::nullopt) {
        return tl::unexpected(ExplorerError { kind, std::move(message), retry_after });
    };
    auto response = net::get(masters_explorer_url(request.base, fen), options, stop);
    if (!response)
        return failed(ExplorerFailure::Failed, response.error().text());
    // Tested before the general status check, which would report a 401 as Failed.
    if (response->status == 401)
        return failed(ExplorerFailure::Unauthorized,
            "Authentication failed: API Token invalid hai. Check settings.");
    // A 429 gets its own kind, while other refusals such as 404 or 500 become Failed; the wait
    // that the service asked for goes along in both cases.
    if (!response->is_success())
        return failed(
            response->status == 429 ? ExplorerFailure::RateLimited : ExplorerFailure::Failed,
            fmt::format("Lichess API error: {}", net::status_line(response->status)),
            response->retry_after);
    // A successful status is not enough: a body that breaks the record rules counts as Failed too.
    auto answer = read_book_response(response->body);
    if (!answer)
        return failed(ExplorerFailure::Failed, answer.error().text());
    return std::move(*answer);
}

// The position is moved into the result after the query, which reads it through a view. Exactly
// one of answer and failure is set; the message and the retry time are dropped here.
ExplorerAnswer fetch_explorer_answer(
    std::string fen, const ExplorerRequest& request, std::stop_token stop)
{
    auto answer = query_masters_explorer(fen, request, stop);
    if (!answer)
        return { std::move(fen), std::nullopt, answer.error().kind };
    return { std::move(fen), std::move(*answer), std::nullopt };
}

}
