#include "puzzles/puzzle_search.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>
#include "base/utf8.h"
#include "model/settings_enums.h"
#include "puzzles/vocabulary.h"

namespace puzzles {
namespace {
    // Columns in the order of the puzzle's fields; the last is optional.
    constexpr std::array<std::string_view, 10> column_names = { "PuzzleId", "FEN", "Moves",
        "Rating", "RatingDeviation", "Popularity", "NbPlays", "Themes", "GameUrl", "OpeningTags" };
    enum Column : std::size_t {
        puzzle_id,
        fen,
        moves,
        rating,
        rd,
        popularity,
        nb_plays,
        themes,
        game_url,
        opening_tags,
    };

    // A decimal integer with an optional sign, in the signed 32-bit range, and nothing else.
    std::optional<std::int32_t> parse_int32(std::string_view text)
    {
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
            if (!text.empty() && text.front() == '-')
                return std::nullopt;
        }
        std::int32_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    bool contains(std::string_view text, std::string_view part)
    {
        return text.find(part) != std::string_view::npos;
    }
}

PuzzleColumns::PuzzleColumns(const CsvRecord& header)
    : m_field_count(header.size())
{
    for (std::size_t& index : m_index)
        index = absent;
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string_view name = header.field(i);
        for (std::size_t j = 0; j < i; ++j)
            if (header.field(j) == name)
                return; // a repeated name: no record can be read
        for (std::size_t column = 0; column < column_names.size(); ++column)
            if (name == column_names[column])
                m_index[column] = i;
    }
    m_usable = !header.too_long();
    for (std::size_t column = 0; column < opening_tags; ++column)
        if (m_index[column] == absent)
            m_usable = false;
}

std::optional<Puzzle> PuzzleColumns::read(const CsvRecord& record) const
{
    if (!m_usable || record.too_long() || record.size() != m_field_count)
        return std::nullopt;
    auto text = [&](Column column) -> std::optional<std::string> {
        if (m_index[column] == absent)
            return std::string();
        std::string_view field = record.field(m_index[column]);
        if (!base::is_valid_utf8(field))
            return std::nullopt;
        return std::string(field);
    };
    auto number = [&](Column column) { return parse_int32(record.field(m_index[column])); };

    auto id = text(puzzle_id), position = text(fen), solution = text(moves);
    auto theme_list = text(themes), url = text(game_url), tags = text(opening_tags);
    auto rating_value = number(rating), rd_value = number(rd);
    auto popularity_value = number(popularity), plays = number(nb_plays);
    if (!id || !position || !solution || !theme_list || !url || !tags || !rating_value || !rd_value
        || !popularity_value || !plays)
        return std::nullopt;
    return Puzzle { std::move(*id), std::move(*position), std::move(*solution), *rating_value,
        *rd_value, *popularity_value, *plays, std::move(*theme_list), std::move(*url),
        std::move(*tags) };
}

// The filter's tests on the raw fields, so that a rejected record costs no copy.
class PuzzleScan {
public:
    PuzzleScan(const PuzzleColumns& columns, const SearchFilter& filter)
        : m_columns(columns)
        , m_filter(filter)
        , m_theme_key(theme_tag_name(static_cast<app::PuzzleTheme>(filter.theme)))
    {
        if (filter.opening != 0)
            m_opening_tag = filter.variation_name == app::any_variation_name
                ? std::string(opening_tag_name(static_cast<app::Openings>(filter.opening)))
                : filter.variation_name;
    }

    // A record that cannot be read is rejected like one that fails a test: either way it is
    // left out, so the field checks wait until the record has passed.
    bool passes(const CsvRecord& record) const
    {
        if (!m_columns.m_usable || record.size() != m_columns.m_field_count)
            return false;
        auto field = [&](Column column) {
            std::size_t index = m_columns.m_index[column];
            return index == PuzzleColumns::absent ? std::string_view() : record.field(index);
        };
        if (m_filter.opening != 0) {
            if (!contains(field(opening_tags), m_opening_tag))
                return false;
            // The search tab's "white" keeps the games whose address names black, and its
            // "black" the others.
            if (m_filter.side == 1 && !contains(field(game_url), "black"))
                return false;
            if (m_filter.side == 2 && contains(field(game_url), "black"))
                return false;
        }
        auto rating_value = parse_int32(field(rating));
        auto popularity_value = parse_int32(field(popularity));
        if (!rating_value || !popularity_value)
            return false;
        if (*rating_value < m_filter.min_rating || *rating_value > m_filter.max_rating
            || *popularity_value < m_filter.min_popularity)
            return false;
        return contains(field(themes), m_theme_key);
    }

private:
    const PuzzleColumns& m_columns;
    const SearchFilter& m_filter;
    std::string_view m_theme_key;
    std::string m_opening_tag;
};

std::vector<Puzzle> scan_puzzles(CsvReader& reader, const SearchFilter& filter)
{
    std::vector<Puzzle> found;
    // A limit of 0 asks for no puzzle at all, as the favourites search answers it.
    if (filter.limit == 0)
        return found;
    CsvRecord record;
    if (!reader.next(record))
        return found;
    PuzzleColumns columns(record);
    if (!columns.usable())
        return found;
    PuzzleScan scan(columns, filter);
    while (found.size() < filter.limit && reader.next(record)) {
        if (!scan.passes(record))
            continue;
        if (auto puzzle = columns.read(record))
            found.push_back(std::move(*puzzle));
    }
    return found;
}

std::vector<Puzzle> search_puzzle_csv(
    const std::filesystem::path& csv_path, const SearchFilter& filter)
{
    auto file = CsvFile::open(csv_path);
    if (!file)
        return {};
    return scan_puzzles(file->reader(), filter);
}

runtime::Task<app::Message> search_puzzle_file(SearchFilter filter, std::filesystem::path csv_path)
{
    return runtime::Task<app::Message>::perform(
        [filter = std::move(filter), csv_path = std::move(csv_path)] {
            return search_puzzle_csv(csv_path, filter);
        },
        [](std::vector<Puzzle> found) {
            return app::Message::SearchResultsLoaded { std::move(found) };
        });
}

}
