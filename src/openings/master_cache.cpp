/*
 * Keeps the explorer's answers by position in one JSON file, and works out the position that a
 * move leads to. CacheReader parses the file in one pass and the put_ functions write the same
 * keys back. MasterCacheWriter runs a worker thread that loads the file, then moves stored answers
 * from a queue into a map and rewrites the file. m_mutex guards the queue, the counters and
 * m_loaded; m_union_mutex guards the map. The worker takes m_mutex first where it needs both, and
 * lookups wait until the load is over.
 */
#include "openings/master_cache.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include "base/files.h"
#include "base/json.h"
#include "base/utf8.h"
#include "board/mode_moves.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "openings/explorer_client.h"

namespace openings {
namespace {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

    // The longest number written here is a 64-bit count of 20 digits, so 24 characters suffice and
    // the error result is not looked at. to_chars adds no terminator, hence the append up to end.
    template <typename Number> void put_number(std::string& out, Number number)
    {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out.append(digits, end);
    }

    // An empty value is written as null rather than left out; optional_u32() and optional_i32()
    // turn it back into an empty optional.
    template <typename Number> void put_optional(std::string& out, const std::optional<Number>& n)
    {
        if (n)
            put_number(out, *n);
        else
            out += "null";
    }

    void put_player(std::string& out, const std::optional<LichessPlayer>& player)
    {
        if (!player) {
            out += "null";
            return;
        }
        out += "{\"name\":";
        base::append_json_string(out, player->name);
        out += ",\"rating\":";
        put_optional(out, player->rating);
        out += '}';
    }

    // Writes each key of an answer even when its value is empty. The names must match those that
    // CacheReader compares with: a renamed optional key would be skipped there as unknown and its
    // value lost, and a renamed required one would fail the whole file.
    void put_answer(std::string& out, const LichessBookResponse& answer)
    {
        out += "{\"white\":";
        put_number(out, answer.white);
        out += ",\"draws\":";
        put_number(out, answer.draws);
        out += ",\"black\":";
        put_number(out, answer.black);
        out += ",\"moves\":[";
        for (std::size_t i = 0; i < answer.moves.size(); ++i) {
            const LichessBookMove& move = answer.moves[i];
            // The comma belongs to the start of the second and later items, so the list ends
            // without one.
            out += i == 0 ? "{\"uci\":" : ",{\"uci\":";
            base::append_json_string(out, move.uci);
            out += ",\"san\":";
            base::append_json_string(out, move.san);
            out += ",\"white\":";
            put_number(out, move.white);
            out += ",\"draws\":";
            put_number(out, move.draws);
            out += ",\"black\":";
            put_number(out, move.black);
            out += ",\"average_rating\":";
            put_optional(out, move.average_rating);
            out += '}';
        }
        out += "],\"opening\":";
        if (answer.opening) {
            out += "{\"eco\":";
            base::append_json_string(out, answer.opening->eco);
            out += ",\"name\":";
            base::append_json_string(out, answer.opening->name);
            out += '}';
        } else {
            out += "null";
        }
        out += ",\"topGames\":[";
        for (std::size_t i = 0; i < answer.top_games.size(); ++i) {
            const LichessTopGame& game = answer.top_games[i];
            out += i == 0 ? "{\"id\":" : ",{\"id\":";
            base::append_json_string(out, game.id);
            out += ",\"white\":";
            put_player(out, game.white);
            out += ",\"black\":";
            put_player(out, game.black);
            out += ",\"winner\":";
            if (game.winner)
                base::append_json_string(out, *game.winner);
            else
                out += "null";
            out += ",\"year\":";
            put_optional(out, game.year);
            out += '}';
        }
        out += "]}";
    }

    // The cache file read straight into its records, one pass over the text, with the rules of
    // the explorer's records (the DOM reader's rules): unknown keys skipped with any value, a key
    // given twice in a record refused, required texts present, counts whole and unsigned, nulls
    // only where a record allows them. The file grows to tens of megabytes, which a reader
    // through a document tree takes seconds for.
    class CacheReader {
    public:
        // Holds a view, so the text must outlive the reader. A reader serves for one read, as m_at
        // is not set back.
        explicit CacheReader(std::string_view text)
            : m_text(text)
        {
        }

        // The byte in the error is where reading stopped, which can lie past the cause: for a
        // repeated key it is after the key's colon.
        Result<MasterCache> read()
        {
            MasterCache cache;
            if (!read_cache(cache))
                return fail(m_error.empty() ? "not a JSON document" : m_error,
                    fmt::format("megadatabase.json at byte {}", m_at));
            return cache;
        }

    private:
        std::string_view m_text;
        // The next unread byte. It must not pass m_text.size(), or the substr() calls below would
        // throw.
        std::size_t m_at = 0;
        // The first refusal's message, empty while nothing has failed.
        std::string m_error;

        // Returns false so that a caller can refuse and give up in one return. The first message
        // stays, since it is nearest to the cause.
        bool refuse(const char* message)
        {
            if (m_error.empty())
                m_error = message;
            return false;
        }
        bool at_end() const { return m_at >= m_text.size(); }
        // At the end of the text the answer is '\0', which matches no character that the reader
        // tests for, so callers need no separate end check.
        char peek() const { return at_end() ? '\0' : m_text[m_at]; }
        // JSON allows just these four blanks between tokens; a form feed, for one, is not skipped.
        void blanks()
        {
            while (!at_end()) {
                char c = m_text[m_at];
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    return;
                ++m_at;
            }
        }
        // Skips blanks, then consumes c if it comes next. A mismatch sets no error, so the caller
        // can try another token before it refuses.
        bool take(char c)
        {
            blanks();
            if (peek() != c)
                return false;
            ++m_at;
            return true;
        }
        // substr() is cut at the end of the text, so a broken-off "tru" compares unequal. What
        // follows the word is not examined: in "truex" the x fails at the caller's next separator.
        bool word(std::string_view w)
        {
            if (m_text.substr(m_at, w.size()) != w)
                return refuse("not a JSON value");
            m_at += w.size();
            return true;
        }
        // Consumes a null if one comes next. Otherwise just the blanks are gone and no error is
        // set, so the caller can go on to read a real value.
        bool null_next()
        {
            blanks();
            if (m_text.substr(m_at, 4) != "null")
                return false;
            m_at += 4;
            return true;
        }

        static int hex_value(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }
        // The length is checked once, before the loop, so the four reads stay inside the text. For
        // 00e9 the value runs 0, 0, 14 and 14 * 16 + 9 = 233.
        bool hex4(std::uint32_t& value)
        {
            if (m_at + 4 > m_text.size())
                return refuse("a broken \\u escape");
            value = 0;
            for (int k = 0; k < 4; ++k) {
                int h = hex_value(m_text[m_at++]);
                if (h < 0)
                    return refuse("a broken \\u escape");
                value = value * 16 + std::uint32_t(h);
            }
            return true;
        }

        // Reads a quoted text and decodes it into out, which is cleared first. On failure out
        // holds the part decoded so far, so callers must not use it then.
        bool text(std::string& out)
        {
            blanks();
            if (peek() != '"')
                return refuse("expected a text");
            ++m_at;
            out.clear();
            for (;;) {
                // Plain ASCII is passed over here and appended in one piece; the loop stops at a
                // quote, a backslash, a control character or a byte of a multi-byte character.
                std::size_t run = m_at;
                while (!at_end()) {
                    auto c = static_cast<unsigned char>(m_text[m_at]);
                    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                        break;
                    ++m_at;
                }
                out.append(m_text.substr(run, m_at - run));
                if (at_end())
                    return refuse("a text without its end");
                auto c = static_cast<unsigned char>(m_text[m_at]);
                if (c == '"') {
                    ++m_at;
                    return true;
                }
                if (c < 0x20)
                    return refuse("a control character in a text");
                if (c >= 0x80) {
                    // A multi-byte character is checked as a unit and copied unchanged; a length
                    // of 0 means that the bytes are not UTF-8.
                    std::size_t length = base::utf8_sequence_length(m_text, m_at);
                    if (length == 0)
                        return refuse("a text that is not UTF-8");
                    out.append(m_text.substr(m_at, length));
                    m_at += length;
                    continue;
                }
                ++m_at; // the backslash
                if (at_end())
                    return refuse("a text without its end");
                char e = m_text[m_at++];
                switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!hex4(code))
                        return false;
                    // A low half may come only after a high one, which takes its partner below;
                    // met here it stands alone.
                    if (code >= 0xDC00 && code <= 0xDFFF)
                        return refuse("a lone low surrogate");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (m_text.substr(m_at, 2) != "\\u")
                            return refuse("a lone high surrogate");
                        m_at += 2;
                        if (!hex4(low))
                            return false;
                        if (low < 0xDC00 || low > 0xDFFF)
                            return refuse("a lone high surrogate");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    base::append_utf8(out, code);
                    break;
                }
                default:
                    return refuse("an unknown escape in a text");
                }
            }
        }

        // A JSON number's text, checked against the grammar; `whole` tells whether it has no
        // fraction and no exponent.
        bool number_text(std::string_view& digits, bool& negative, bool& whole)
        {
            // digits receives the integer part without its sign, even when more follows: "-12.5e3"
            // gives digits "12", negative true and whole false.
            blanks();
            std::size_t start = m_at;
            negative = peek() == '-';
            if (negative)
                ++m_at;
            std::size_t first = m_at;
            // A leading zero ends the integer part, so in "01" the 1 is left unread and fails at
            // the caller's next separator.
            if (peek() == '0') {
                ++m_at;
            } else if (peek() >= '1' && peek() <= '9') {
                while (peek() >= '0' && peek() <= '9')
                    ++m_at;
            } else {
                return refuse("not a JSON value");
            }
            digits = m_text.substr(first, m_at - first);
            whole = true;
            if (peek() == '.') {
                whole = false;
                ++m_at;
                if (!(peek() >= '0' && peek() <= '9'))
                    return refuse("a broken number");
                while (peek() >= '0' && peek() <= '9')
                    ++m_at;
            }
            if (peek() == 'e' || peek() == 'E') {
                whole = false;
                ++m_at;
                if (peek() == '+' || peek() == '-')
                    ++m_at;
                if (!(peek() >= '0' && peek() <= '9'))
                    return refuse("a broken number");
                while (peek() >= '0' && peek() <= '9')
                    ++m_at;
            }
            (void)start;
            return true;
        }

        // Reads a whole number from 0 to max, with message as the error for a value of the wrong
        // kind or range. After a failure value may already have been changed.
        bool unsigned_number(std::uint64_t& value, std::uint64_t max, const char* message)
        {
            blanks();
            // Tested ahead of number_text(), so that a text, a null or a list gets the field's own
            // message and not the general one.
            char c = peek();
            if (c != '-' && !(c >= '0' && c <= '9'))
                return refuse(message);
            std::string_view digits;
            bool negative = false, whole = false;
            if (!number_text(digits, negative, whole))
                return false;
            if (negative && digits == "0" && whole) {
                // "-0" is a whole number, but not an unsigned one.
                return refuse(message);
            }
            if (negative || !whole)
                return refuse(message);
            // The digits are known to fit the grammar, so the one error left is a number past 64
            // bits; smaller limits are tested with max, as for 4294967296 in a 32-bit field.
            auto [end, error]
                = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error != std::errc() || value > max)
                return refuse(message);
            return true;
        }

        // A null is refused here, unlike in the optional readers below. A missing key does not
        // reach this call, so its field keeps the record's default.
        bool count(std::uint64_t& value)
        {
            return unsigned_number(value, std::numeric_limits<std::uint64_t>::max(),
                "expected a whole number from 0 to 2^64-1");
        }

        bool optional_u32(std::optional<std::uint32_t>& value)
        {
            if (null_next()) {
                value.reset();
                return true;
            }
            std::uint64_t number = 0;
            if (!unsigned_number(number, std::numeric_limits<std::uint32_t>::max(),
                    "expected a whole number from 0 to 2^32-1 or null"))
                return false;
            value = static_cast<std::uint32_t>(number);
            return true;
        }

        // Sign and magnitude are checked apart because the range is uneven: -2147483648 passes and
        // 2147483648 is refused. "-0" reads as 0.
        bool optional_i32(std::optional<std::int32_t>& value)
        {
            if (null_next()) {
                value.reset();
                return true;
            }
            const char* message = "expected a signed 32-bit whole number or null";
            blanks();
            char c = peek();
            if (c != '-' && !(c >= '0' && c <= '9'))
                return refuse(message);
            std::string_view digits;
            bool negative = false, whole = false;
            if (!number_text(digits, negative, whole))
                return false;
            std::uint64_t magnitude = 0;
            auto [end, error]
                = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
            if (!whole || error != std::errc()
                || magnitude > (negative ? 2147483648ull : 2147483647ull))
                return refuse(message);
            // Negated in 64 bits, since the magnitude 2147483648 has no positive 32-bit form.
            value = static_cast<std::int32_t>(
                negative ? -static_cast<std::int64_t>(magnitude) : std::int64_t(magnitude));
            return true;
        }

        bool optional_text(std::optional<std::string>& value)
        {
            if (null_next()) {
                value.reset();
                return true;
            }
            blanks();
            // Tested here although text() tests it again, so that the message mentions null.
            if (peek() != '"')
                return refuse("expected a text or null");
            // Read into a local first, so that a text that fails halfway leaves value untouched.
            std::string t;
            if (!text(t))
                return false;
            value = std::move(t);
            return true;
        }

        // Any value, checked and dropped.
        bool skip(std::size_t depth)
        {
            // The value still has to be valid JSON, but keys inside a skipped object are not
            // compared for repeats.
            blanks();
            char c = peek();
            if (c == '"') {
                std::string ignored;
                return text(ignored);
            }
            if (c == '{' || c == '[') {
                // skip() calls itself for nested values, so this limit also bounds the use of the
                // stack. It is tested before the bracket is consumed.
                if (depth >= base::max_json_depth)
                    return refuse("the document is nested too deeply");
                ++m_at;
                char close = c == '{' ? '}' : ']';
                // The closing bracket is accepted at once just here, for an empty list or object.
                // After a comma a value or key must follow, so "[1,]" fails.
                if (take(close))
                    return true;
                for (;;) {
                    if (c == '{') {
                        std::string ignored;
                        if (!text(ignored) || !colon())
                            return false;
                    }
                    if (!skip(depth + 1))
                        return false;
                    if (take(close))
                        return true;
                    if (!take(','))
                        return refuse("expected \",\" or the end of a list or object");
                }
            }
            if (c == 't')
                return word("true");
            if (c == 'f')
                return word("false");
            if (c == 'n')
                return word("null");
            // Whatever is left must be a number; the end of the text or a stray character is
            // refused in number_text().
            std::string_view digits;
            bool negative = false, whole = false;
            return number_text(digits, negative, whole);
        }

        bool colon()
        {
            if (!take(':'))
                return refuse("expected \":\"");
            return true;
        }

        // The members of one object: for each key, `field` reads the value of a known key and
        // answers false for an unknown one, which is then skipped. A key given twice fails.
        template <typename Field> bool object(std::size_t depth, Field field)
        {
            // depth is the level of this object, with the outermost at 0; a skipped member's value
            // is read one level deeper.
            if (depth >= base::max_json_depth)
                return refuse("the document is nested too deeply");
            if (!take('{'))
                return refuse("expected an object");
            if (take('}'))
                return true;
            std::vector<std::string> keys;
            std::string key;
            for (;;) {
                if (!text(key) || !colon())
                    return false;
                if (std::find(keys.begin(), keys.end(), key) != keys.end())
                    return refuse("a key is given twice");
                keys.push_back(key);
                bool known = false;
                // The result of field tells whether reading may go on, and known tells whether it
                // consumed the value. For an unknown key it must return true and leave m_at at the
                // value, where skip() takes over.
                if (!field(key, known))
                    return false;
                if (!known && !skip(depth + 1))
                    return false;
                if (take('}'))
                    return true;
                if (!take(','))
                    return refuse("expected \",\" or the end of an object");
            }
        }

        template <typename Item>
        bool list(std::vector<Item>& items, std::size_t depth,
            bool (CacheReader::*read_item)(Item&, std::size_t))
        {
            // Cleared before anything can fail, so items from an earlier value do not remain.
            items.clear();
            if (depth >= base::max_json_depth)
                return refuse("the document is nested too deeply");
            if (!take('['))
                return refuse("expected a list");
            if (take(']'))
                return true;
            for (;;) {
                // Fields whose keys are absent keep the defaults that the item starts with.
                Item item;
                if (!(this->*read_item)(item, depth + 1))
                    return false;
                items.push_back(std::move(item));
                if (take(']'))
                    return true;
                if (!take(','))
                    return refuse("expected \",\" or the end of a list");
            }
        }

        bool move(LichessBookMove& move, std::size_t depth)
        {
            // These record that the required keys were met; absent counts and ratings are not an
            // error.
            bool uci = false, san = false;
            bool ok = object(depth, [&](const std::string& key, bool& known) {
                known = true;
                if (key == "uci")
                    return uci = true, text(move.uci);
                if (key == "san")
                    return san = true, text(move.san);
                if (key == "white")
                    return count(move.white);
                if (key == "draws")
                    return count(move.draws);
                if (key == "black")
                    return count(move.black);
                if (key == "average_rating")
                    return optional_u32(move.average_rating);
                known = false;
                return true;
            });
            // The required keys are tested after an object that read well, so a missing one cannot
            // hide an earlier error. refuse() returns false, which makes the whole result false.
            return ok && ((uci && san) || refuse("a move lacks its uci or san"));
        }

        bool player(LichessPlayer& player, std::size_t depth)
        {
            bool name = false;
            bool ok = object(depth, [&](const std::string& key, bool& known) {
                known = true;
                if (key == "name")
                    return name = true, text(player.name);
                if (key == "rating")
                    return optional_u32(player.rating);
                known = false;
                return true;
            });
            return ok && (name || refuse("a player lacks its name"));
        }

        bool optional_player(std::optional<LichessPlayer>& value, std::size_t depth)
        {
            if (null_next()) {
                value.reset();
                return true;
            }
            // Read into a local, so that value is set only by a player that passed completely.
            LichessPlayer p;
            if (!player(p, depth))
                return false;
            value = std::move(p);
            return true;
        }

        bool top_game(LichessTopGame& game, std::size_t depth)
        {
            bool id = false;
            bool ok = object(depth, [&](const std::string& key, bool& known) {
                known = true;
                if (key == "id")
                    return id = true, text(game.id);
                // A player lies one level below its game. With the file's object at 0, an answer
                // is at 1, its list of games at 2, a game at 3 and a player at 4.
                if (key == "white")
                    return optional_player(game.white, depth + 1);
                if (key == "black")
                    return optional_player(game.black, depth + 1);
                if (key == "winner")
                    return optional_text(game.winner);
                if (key == "year")
                    return optional_i32(game.year);
                known = false;
                return true;
            });
            return ok && (id || refuse("a top game lacks its id"));
        }

        // No key is required here, so "{}" is an answer with its defaults, as in
        // book_response_from_json().
        bool answer(LichessBookResponse& answer, std::size_t depth)
        {
            return object(depth, [&](const std::string& key, bool& known) {
                known = true;
                if (key == "white")
                    return count(answer.white);
                if (key == "draws")
                    return count(answer.draws);
                if (key == "black")
                    return count(answer.black);
                if (key == "moves")
                    return list(answer.moves, depth + 1, &CacheReader::move);
                if (key == "topGames")
                    return list(answer.top_games, depth + 1, &CacheReader::top_game);
                if (key == "opening") {
                    // A null opening is accepted, but an object must hold both texts.
                    if (null_next()) {
                        answer.opening.reset();
                        return true;
                    }
                    LichessOpening opening;
                    bool eco = false, name = false;
                    bool ok = object(depth + 1, [&](const std::string& k, bool& k_known) {
                        k_known = true;
                        if (k == "eco")
                            return eco = true, text(opening.eco);
                        if (k == "name")
                            return name = true, text(opening.name);
                        k_known = false;
                        return true;
                    });
                    // If the object itself failed, the check for its keys is skipped and the
                    // earlier error stands.
                    if (!ok || !((eco && name) || refuse("an opening lacks its eco or name")))
                        return false;
                    answer.opening = std::move(opening);
                    return true;
                }
                known = false;
                return true;
            });
        }

        // The outermost object has its own loop instead of object(), because a repeated position
        // is allowed here and the keys need no search through a growing list. On failure the
        // partly filled cache is dropped by read().
        bool read_cache(MasterCache& cache)
        {
            blanks();
            if (!take('{'))
                return refuse("expected an object of answers");
            if (!take('}')) {
                std::string key;
                for (;;) {
                    if (!text(key) || !colon())
                        return false;
                    LichessBookResponse value;
                    if (!answer(value, 1))
                        return false;
                    cache.insert_or_assign(key, std::move(value)); // a later answer wins
                    if (take('}'))
                        break;
                    if (!take(','))
                        return refuse("expected \",\" or the end of the object");
                }
            }
            blanks();
            // Blanks may follow the closing brace, anything else fails the file; two objects in a
            // row, for example, are refused.
            return at_end() || refuse("text after the object");
        }
    };
}

Result<MasterCache> read_master_cache(std::string_view text)
{
    // Without this test the mark would be reported as a missing object at byte 0.
    if (text.starts_with(byte_order_mark))
        return fail("the file begins with a byte-order mark", "megadatabase.json");
    return CacheReader(text).read();
}

// For callers that need no reason: a failure of any kind becomes an empty optional.
std::optional<MasterCache> master_cache_from_json(std::string_view text)
{
    auto cache = read_master_cache(text);
    if (!cache)
        return std::nullopt;
    return std::move(*cache);
}

std::string master_cache_to_json(const MasterCache& cache)
{
    std::string out;
    // An estimate that saves regrowing the text: 3 answers reserve 3 * 2048 + 2 = 6146 bytes.
    // Longer answers just make the string grow.
    out.reserve(cache.size() * 2048 + 2);
    out += '{';
    bool first = true;
    // The positions come in the map's own iteration order, so their order in the file carries no
    // meaning.
    for (const auto& [key, answer] : cache) {
        if (!first)
            out += ',';
        first = false;
        base::append_json_string(out, key);
        out += ':';
        put_answer(out, answer);
    }
    out += '}';
    return out;
}

// Plays a move given as UCI text and returns the FEN with its counters reset, the form used as a
// position key. Unreadable input and a move that is not legal in the position both give an empty
// result.
std::optional<std::string> fen_after_move(std::string_view fen, std::string_view uci)
{
    if (uci.size() < 4)
        return std::nullopt;
    auto position = chess::parse_fen(fen);
    if (!position)
        return std::nullopt;
    auto from = chess::parse_square(uci.substr(0, 2));
    auto to = chess::parse_square(uci.substr(2, 2));
    if (!from || !to)
        return std::nullopt;
    std::optional<chess::PieceType> promotion;
    // A letter other than these four leaves the promotion empty.
    if (uci.size() == 5) {
        switch (uci[4]) {
        case 'q':
            promotion = chess::PieceType::Queen;
            break;
        case 'r':
            promotion = chess::PieceType::Rook;
            break;
        case 'b':
            promotion = chess::PieceType::Bishop;
            break;
        case 'n':
            promotion = chess::PieceType::Knight;
            break;
        default:
            break;
        }
    }
    // The destination goes through castling_target() because it is compared below with the squares
    // of generated moves.
    auto target = static_cast<chess::Square>(board::castling_target(
        *position, static_cast<std::uint8_t>(*from), static_cast<std::uint8_t>(*to)));
    for (chess::Move move : chess::legal_moves(*position)) {
        // The promotion must match as well: e7e8 without a letter finds no move for a pawn that
        // has to promote, while e7e8q finds the queen.
        if (move.from() != *from || move.to() != target || move.promotion() != promotion)
            continue;
        // Changing the position inside the loop is harmless, as the function returns right after
        // it.
        chess::make_move(*position, move);
        return chess::to_fen(*position, chess::Counters::Reset);
    }
    return std::nullopt;
}

MasterCacheRead read_master_cache_file(const std::filesystem::path& path)
{
    auto text = base::read_regular_file(path, master_cache_size_limit);
    // A missing file is a normal first start with an empty cache. Other read errors mark the file
    // as broken, which later makes the worker move it aside before writing.
    if (!text)
        return { {}, !base::is_missing_file(text.error()) };
    auto cache = read_master_cache(*text);
    if (!cache)
        return { {}, true };
    return { std::move(*cache), false };
}

// The thread may run work() before the constructor ends, so m_thread must be declared after the
// members that work() uses; members are initialised in the order of their declaration.
MasterCacheWriter::MasterCacheWriter(std::filesystem::path path)
    : m_path(std::move(path))
    , m_thread([this](std::stop_token stop) { work(stop); })
{
}

MasterCacheWriter::~MasterCacheWriter()
{
    // The request wakes the worker from its wait, but it leaves only once the queue is empty.
    // Answers stored before this point are thus still taken in, and join() waits for their write
    // to be tried.
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

// Queues the answer and returns without waiting for the disk. It may be called while the file is
// still loading: the answer stays queued and later replaces the one from the file for the same
// position.
void MasterCacheWriter::store(std::string key, LichessBookResponse answer)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.emplace_back(std::move(key), std::move(answer));
        // Counts stores since the start and is not lowered when the queue is emptied; flush() uses
        // it as a ticket.
        ++m_stored;
    }
    // Sent after the lock is released, so that a woken thread can take it at once. The waits in
    // this class share one condition variable, hence notify_all.
    m_changed.notify_all();
}

// Blocks until the file has been loaded, then looks in the queue and after that in the map. The
// result is a copy, since the worker may change the map as soon as the lock is gone.
std::optional<LichessBookResponse> MasterCacheWriter::find(const std::string& key) const
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_loaded; });
        // A store not yet taken in is already the latest answer.
        for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
            if (it->first == key)
                return clone_book_response(it->second);
    }
    // m_mutex is released before this lock is taken. If the worker has emptied the queue in
    // between, it already holds the map's lock, so this waits until the answers are in.
    std::shared_lock lock(m_union_mutex);
    auto it = m_union.find(key);
    if (it == m_union.end())
        return std::nullopt;
    return clone_book_response(it->second);
}

// Copies the whole map under a shared lock, so the worker's next merge waits meanwhile. Answers
// still in the queue are not included; flush() first brings them in.
MasterCache MasterCacheWriter::answers() const
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_loaded; });
    }
    std::shared_lock lock(m_union_mutex);
    MasterCache copy;
    copy.reserve(m_union.size());
    for (const auto& [key, answer] : m_union)
        copy.emplace(key, clone_book_response(answer));
    return copy;
}

void MasterCacheWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // Fixed at the moment of the call, so later stores do not prolong the wait: with m_stored at 5
    // it returns once m_done reaches 5, even if a sixth answer has come.
    std::size_t target = m_stored;
    // m_done also advances when a write failed or was not needed, so the return means that the
    // answers were handled, not that they are on disk.
    m_changed.wait(lock, [&] { return m_done >= target; });
}

// Counts successful writes of the file, not stores: three answers taken in one round add 1 at the
// most.
std::size_t MasterCacheWriter::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void MasterCacheWriter::work(std::stop_token stop)
{
    // Loaded without a lock, so store() is not held up by a large file; find() and answers() wait
    // for m_loaded.
    MasterCacheRead read = read_master_cache_file(m_path);
    bool broken = read.broken;
    {
        // The map is filled before m_loaded is set, so a lookup that wakes up cannot see it empty
        // by mistake.
        std::unique_lock union_lock(m_union_mutex);
        m_union = std::move(read.cache);
    }
    {
        std::lock_guard lock(m_mutex);
        m_loaded = true;
    }
    m_changed.notify_all();

    bool dirty = false; // the union holds answers that the file lacks
    for (;;) {
        std::vector<std::pair<std::string, LichessBookResponse>> pending;
        std::size_t target = 0;
        bool changed = false;
        {
            std::unique_lock lock(m_mutex);
            // Wakes for a new answer or a stop request. On a stop with answers still queued, the
            // round below runs once more before the loop comes back here and ends.
            m_changed.wait(lock, stop, [this] { return !m_pending.empty(); });
            if (m_pending.empty())
                return; // stopped with everything written
            // The swap takes the whole queue at once, and target is read under the same lock, so
            // it covers exactly the stores up to this batch.
            pending.swap(m_pending);
            target = m_stored;
            // Taken before the queue is let go, so that find() sees each answer in one place or
            // the other.
            std::unique_lock union_lock(m_union_mutex);
            // From here on new stores can be queued while the batch is merged under the map's lock
            // alone.
            lock.unlock();
            for (auto& [key, answer] : pending) {
                // try_emplace() leaves its arguments alone when the key exists, so answer is still
                // intact for the comparison and the move below. Of two answers for one position in
                // a batch, the later one stays.
                auto [it, inserted] = m_union.try_emplace(std::move(key), std::move(answer));
                if (inserted) {
                    changed = true;
                } else if (!(it->second == answer)) {
                    it->second = std::move(answer);
                    changed = true;
                }
            }
        }
        // An earlier failed write keeps dirty set, so even a batch without changes tries again.
        dirty = dirty || changed;
        bool wrote = false;
        if (dirty) {
            std::string text;
            {
                // A shared lock is enough and lets find() go on meanwhile. It ends before the file
                // is written; since this thread alone changes the map, the text stays up to date.
                std::shared_lock union_lock(m_union_mutex);
                text = master_cache_to_json(m_union);
            }
            // A broken file is kept for whoever wants what it held; a failed write is repeated
            // after the next store.
            std::error_code error;
            if (broken) {
                auto aside = m_path;
                // Appends to the whole name: "cache.json" becomes "cache.json.bad".
                aside += ".bad";
                std::filesystem::rename(m_path, aside, error);
                // If the rename failed and the file is still there, it stays marked as broken and
                // is not overwritten; if it has vanished in the meantime, writing may go ahead.
                broken = error && std::filesystem::exists(m_path);
            }
            // The full map is written, not just the batch. When this is skipped or fails, wrote
            // stays false and the answers remain due.
            if (!broken)
                wrote = base::write_file_atomically(m_path, text).has_value();
            dirty = !wrote;
        }
        {
            std::lock_guard lock(m_mutex);
            // Set after the write was tried, so that flush() does not return before it; the
            // notification below wakes those waiting there.
            m_done = target;
            m_writes += wrote ? 1 : 0;
        }
        m_changed.notify_all();
    }
}

}
