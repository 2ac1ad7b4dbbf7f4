#include "openings/master_cache.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include "base/files.h"
#include "base/json.h"
#include "board/mode_moves.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "openings/explorer_client.h"

namespace openings {
namespace {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

    void put_text(std::string& out, std::string_view text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        out += '"';
        std::size_t plain = 0; // start of the run copied as it stands
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out.append(text.substr(plain, i - plain));
            plain = i + 1;
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        out.append(text.substr(plain));
        out += '"';
    }

    template <typename Number> void put_number(std::string& out, Number number)
    {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out.append(digits, end);
    }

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
        put_text(out, player->name);
        out += ",\"rating\":";
        put_optional(out, player->rating);
        out += '}';
    }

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
            out += i == 0 ? "{\"uci\":" : ",{\"uci\":";
            put_text(out, move.uci);
            out += ",\"san\":";
            put_text(out, move.san);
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
            put_text(out, answer.opening->eco);
            out += ",\"name\":";
            put_text(out, answer.opening->name);
            out += '}';
        } else {
            out += "null";
        }
        out += ",\"topGames\":[";
        for (std::size_t i = 0; i < answer.top_games.size(); ++i) {
            const LichessTopGame& game = answer.top_games[i];
            out += i == 0 ? "{\"id\":" : ",{\"id\":";
            put_text(out, game.id);
            out += ",\"white\":";
            put_player(out, game.white);
            out += ",\"black\":";
            put_player(out, game.black);
            out += ",\"winner\":";
            if (game.winner)
                put_text(out, *game.winner);
            else
                out += "null";
            out += ",\"year\":";
            put_optional(out, game.year);
            out += '}';
        }
        out += "]}";
    }
}

Result<MasterCache> read_master_cache(std::string_view text)
{
    if (text.starts_with(byte_order_mark))
        return fail("the file begins with a byte-order mark", "megadatabase.json");
    auto json = base::read_json(text, base::RepeatedKey::LaterKeptAtTopLevel);
    if (!json)
        return tl::unexpected(json.error());
    if (!json->is_object())
        return fail("expected an object of answers", "megadatabase.json");
    MasterCache cache;
    cache.reserve(json->size());
    for (auto& [key, value] : json->items()) {
        auto response = book_response_from_json(value);
        if (!response)
            return tl::unexpected(response.error());
        cache.emplace(key, std::move(*response));
    }
    return cache;
}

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
    out.reserve(cache.size() * 2048 + 2);
    out += '{';
    bool first = true;
    for (const auto& [key, answer] : cache) {
        if (!first)
            out += ',';
        first = false;
        put_text(out, key);
        out += ':';
        put_answer(out, answer);
    }
    out += '}';
    return out;
}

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
    auto target = static_cast<chess::Square>(board::castling_target(
        *position, static_cast<std::uint8_t>(*from), static_cast<std::uint8_t>(*to)));
    for (chess::Move move : chess::legal_moves(*position)) {
        if (move.from() != *from || move.to() != target || move.promotion() != promotion)
            continue;
        chess::make_move(*position, move);
        return chess::to_fen(*position, chess::Counters::Reset);
    }
    return std::nullopt;
}

MasterCacheRead read_master_cache_file(const std::filesystem::path& path)
{
    auto text = base::read_regular_file(path, master_cache_size_limit);
    if (!text)
        return { {}, !base::is_missing_file(text.error()) };
    auto cache = read_master_cache(*text);
    if (!cache)
        return { {}, true };
    return { std::move(*cache), false };
}

MasterCacheWriter::MasterCacheWriter(std::filesystem::path path)
    : m_path(std::move(path))
    , m_thread([this](std::stop_token stop) { work(stop); })
{
}

MasterCacheWriter::~MasterCacheWriter()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void MasterCacheWriter::store(std::string key, LichessBookResponse answer)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.emplace_back(std::move(key), std::move(answer));
        ++m_stored;
    }
    m_changed.notify_all();
}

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
    std::shared_lock lock(m_union_mutex);
    auto it = m_union.find(key);
    if (it == m_union.end())
        return std::nullopt;
    return clone_book_response(it->second);
}

void MasterCacheWriter::flush()
{
    std::unique_lock lock(m_mutex);
    std::size_t target = m_stored;
    m_changed.wait(lock, [&] { return m_done >= target; });
}

std::size_t MasterCacheWriter::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void MasterCacheWriter::work(std::stop_token stop)
{
    MasterCacheRead read = read_master_cache_file(m_path);
    bool broken = read.broken;
    {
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
            m_changed.wait(lock, stop, [this] { return !m_pending.empty(); });
            if (m_pending.empty())
                return; // stopped with everything written
            pending.swap(m_pending);
            target = m_stored;
            // Taken before the queue is let go, so that find() sees each answer in one place or
            // the other.
            std::unique_lock union_lock(m_union_mutex);
            lock.unlock();
            for (auto& [key, answer] : pending) {
                auto [it, inserted] = m_union.try_emplace(std::move(key), std::move(answer));
                if (inserted) {
                    changed = true;
                } else if (!(it->second == answer)) {
                    it->second = std::move(answer);
                    changed = true;
                }
            }
        }
        dirty = dirty || changed;
        bool wrote = false;
        if (dirty) {
            std::string text;
            {
                std::shared_lock union_lock(m_union_mutex);
                text = master_cache_to_json(m_union);
            }
            // A broken file is kept for whoever wants what it held; a failed write is repeated
            // after the next store.
            std::error_code error;
            if (broken) {
                auto aside = m_path;
                aside += ".bad";
                std::filesystem::rename(m_path, aside, error);
                broken = error && std::filesystem::exists(m_path);
            }
            if (!broken)
                wrote = base::write_file_atomically(m_path, text).has_value();
            dirty = !wrote;
        }
        {
            std::lock_guard lock(m_mutex);
            m_done = target;
            m_writes += wrote ? 1 : 0;
        }
        m_changed.notify_all();
    }
}

}
