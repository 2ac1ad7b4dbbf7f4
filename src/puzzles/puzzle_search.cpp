#include "puzzles/puzzle_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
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

struct PuzzleColumns::Fields {
    std::string_view puzzle_id, fen, moves, themes, game_url, opening_tags;
    std::int32_t rating, rd, popularity, nb_plays;
};

std::optional<PuzzleColumns::Fields> PuzzleColumns::fields(const CsvRecord& record) const
{
    if (!m_usable || record.too_long() || record.size() != m_field_count)
        return std::nullopt;
    bool readable = true;
    auto text = [&](Column column) {
        if (m_index[column] == absent)
            return std::string_view();
        std::string_view field = record.field(m_index[column]);
        readable = readable && base::is_valid_utf8(field);
        return field;
    };
    auto number = [&](Column column) {
        auto value = parse_int32(record.field(m_index[column]));
        readable = readable && value;
        return value.value_or(0);
    };
    Fields fields { text(puzzle_id), text(fen), text(moves), text(themes), text(game_url),
        text(opening_tags), number(rating), number(rd), number(popularity), number(nb_plays) };
    if (!readable)
        return std::nullopt;
    return fields;
}

std::optional<Puzzle> PuzzleColumns::read(const CsvRecord& record) const
{
    auto f = fields(record);
    if (!f)
        return std::nullopt;
    return Puzzle { std::string(f->puzzle_id), std::string(f->fen), std::string(f->moves),
        f->rating, f->rd, f->popularity, f->nb_plays, std::string(f->themes),
        std::string(f->game_url), std::string(f->opening_tags) };
}

std::optional<std::size_t> PuzzleColumns::text_bytes(const CsvRecord& record) const
{
    auto f = fields(record);
    if (!f)
        return std::nullopt;
    return f->puzzle_id.size() + f->fen.size() + f->moves.size() + f->themes.size()
        + f->game_url.size() + f->opening_tags.size();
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

PuzzleList scan_puzzles(CsvReader& reader, const SearchFilter& filter)
{
    PuzzleList found;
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
            found.push_back(*puzzle);
    }
    return found;
}

namespace {
    // The file from `from` on, read with pread so that several readers share one descriptor.
    CsvReader range_reader(int fd, std::uint64_t from, std::size_t block_bytes)
    {
        auto read = [fd, at = from](char* buffer, std::size_t size) mutable {
            std::size_t total = 0;
            while (total < size) {
                ssize_t n = ::pread(fd, buffer + total, size - total, static_cast<off_t>(at));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break; // a read error ends the file like its end does
                total += static_cast<std::size_t>(n);
                at += static_cast<std::uint64_t>(n);
            }
            return total;
        };
        return CsvReader(read, block_bytes,
            from == 0 ? CsvReader::Start::AtFileStart : CsvReader::Start::InsideFile);
    }

    // A puzzle's record as a scan finds it: where it begins, and the text its puzzle takes.
    struct Found {
        std::uint64_t begin = 0;
        std::uint32_t text_bytes = 0;
    };

    // Memory straight from the system, for the scan's lists that grow with its results: the
    // heap of a thread keeps what the thread freed after it has ended, a few hundred KiB for
    // each reader, while a mapping goes back whole when it is freed.
    template <typename T> struct MappedAllocator {
        using value_type = T;
        MappedAllocator() = default;
        template <typename U> MappedAllocator(const MappedAllocator<U>&) { }
        T* allocate(std::size_t count)
        {
            void* memory = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(memory);
        }
        void deallocate(T* memory, std::size_t count) { ::munmap(memory, count * sizeof(T)); }
        template <typename U> bool operator==(const MappedAllocator<U>&) const { return true; }
    };
    template <typename T> using MappedVector = std::vector<T, MappedAllocator<T>>;
    // A page of them at first: a list of a few costs one mapping.
    constexpr std::size_t first_found = 4096 / sizeof(Found);

    // What one reader found from where it started.
    struct RangeScan {
        bool ran = false;
        std::uint64_t start = 0;
        MappedVector<Found> found; // its puzzles' records
        std::vector<std::uint64_t> begins; // where its first records begin
        std::uint64_t next_begin = 0; // where the first record it did not read begins
        bool finished = false; // it read every record that begins before its range's end
    };

    // A reader started inside a record reads a few bad records, then falls in step with the
    // records' real beginnings; the first few beginnings show where.
    constexpr std::size_t kept_begins = 64;

    constexpr std::uint64_t min_range_bytes = 4 << 20;

    // Reads from `start` the records that begin before `end`, until `limit` puzzles are found or
    // `abandoned()` answers true.
    template <typename Abandoned>
    RangeScan scan_range(int fd, std::uint64_t start, std::uint64_t end,
        const PuzzleColumns& columns, const PuzzleScan& scan, std::uint64_t limit,
        std::size_t block_bytes, Abandoned abandoned)
    {
        RangeScan range;
        range.ran = true;
        range.start = start;
        CsvReader reader = range_reader(fd, start, block_bytes);
        CsvRecord record;
        for (;;) {
            if (!reader.next(record)) {
                range.next_begin = start + reader.offset();
                range.finished = true;
                return range;
            }
            std::uint64_t begin = start + reader.record_begin();
            if (begin >= end) {
                range.next_begin = begin;
                range.finished = true;
                return range;
            }
            if (range.found.size() >= limit || abandoned()) {
                range.next_begin = begin;
                return range;
            }
            if (range.begins.size() < kept_begins)
                range.begins.push_back(begin);
            if (!scan.passes(record))
                continue;
            // A record is at most CsvReader::max_record_bytes long, and its text no longer.
            if (auto bytes = columns.text_bytes(record)) {
                if (range.found.empty())
                    range.found.reserve(first_found);
                range.found.push_back({ begin, static_cast<std::uint32_t>(*bytes) });
            }
        }
    }

    // Runs `work` on `threads` threads, this one among them.
    template <typename Work> void run_on_threads(unsigned threads, const Work& work)
    {
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back(work);
        work();
        for (std::thread& helper : helpers)
            helper.join();
    }

    struct FileCloser {
        int fd;
        ~FileCloser() { ::close(fd); }
    };
}

PuzzleList search_puzzle_csv(
    const std::filesystem::path& csv_path, const SearchFilter& filter, const ScanSharing& sharing)
{
    if (filter.limit == 0)
        return {};
    int fd = ::open(csv_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    FileCloser closer { fd };
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return {};
    if (!S_ISREG(info.st_mode)) {
        // Not a file of known size (a pipe): one reader from the start.
        auto file = CsvFile::open(csv_path);
        return file ? scan_puzzles(file->reader(), filter) : PuzzleList {};
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::size_t block_bytes = sharing.block_bytes;

    // 1. The header, and where the records start.
    std::uint64_t first = 0;
    std::optional<PuzzleColumns> header;
    {
        CsvReader reader = range_reader(fd, 0, block_bytes);
        CsvRecord record;
        if (!reader.next(record))
            return {};
        header.emplace(record);
        first = reader.offset();
    }
    const PuzzleColumns& columns = *header;
    if (!columns.usable())
        return {};
    PuzzleScan scan(columns, filter);

    unsigned threads = sharing.threads != 0 ? sharing.threads : std::thread::hardware_concurrency();
    threads = std::max(threads, 1u);
    std::uint64_t range_bytes = sharing.range_bytes != 0
        ? sharing.range_bytes
        : std::max<std::uint64_t>(
            min_range_bytes, (size - std::min(size, first)) / (threads * 4ull) + 1);
    std::vector<std::uint64_t> starts;
    for (std::uint64_t at = first; at < size || starts.empty(); at += range_bytes)
        starts.push_back(at);
    const std::size_t count = starts.size();
    if (threads == 1 || count == 1) {
        CsvReader reader = range_reader(fd, 0, block_bytes);
        return scan_puzzles(reader, filter);
    }
    auto range_end = [&](std::size_t index) {
        return index + 1 < count ? starts[index + 1] : std::numeric_limits<std::uint64_t>::max();
    };

    // 2. The ranges, each read from its first byte by one reader, in file order; what they keep
    // of a puzzle is where its record begins. A reader stops once it has found `limit` puzzles,
    // and the ranges past those that together found that many are left.
    std::vector<RangeScan> ranges(count);
    {
        std::atomic<std::size_t> next_range { 0 };
        std::atomic<std::size_t> needed_up_to { count }; // the ranges past it are not needed
        std::mutex mutex;
        std::vector<bool> done(count);
        std::size_t done_prefix = 0;
        std::uint64_t prefix_found = 0;
        run_on_threads(static_cast<unsigned>(std::min<std::size_t>(threads, count)), [&] {
            for (;;) {
                std::size_t index = next_range.fetch_add(1);
                if (index >= count || index > needed_up_to.load())
                    return;
                RangeScan range = scan_range(fd, starts[index], range_end(index), columns, scan,
                    filter.limit, block_bytes,
                    [&] { return index > needed_up_to.load(std::memory_order_relaxed); });
                std::lock_guard lock(mutex);
                ranges[index] = std::move(range);
                done[index] = true;
                while (done_prefix < count && done[done_prefix] && prefix_found < filter.limit) {
                    prefix_found += ranges[done_prefix].found.size();
                    ++done_prefix;
                    if (prefix_found >= filter.limit)
                        needed_up_to = done_prefix - 1;
                }
            }
        });
    }

    // 3. The ranges joined in order. `at` is where the next record begins (or a place between
    // records before it), as a reader from the file's start finds it. A range's own reader may
    // have started inside a record: its records count from the first one that begins at `at`.
    // Where it never met `at`, or stopped early, a reader from `at` reads the range again.
    MappedVector<Found> found;
    found.reserve(first_found);
    auto never = [] { return false; };
    std::uint64_t at = first;
    for (std::size_t index = 0; index < count && found.size() < filter.limit; ++index) {
        std::uint64_t end = range_end(index);
        if (at >= end)
            continue;
        RangeScan& range = ranges[index];
        bool in_step = range.ran
            && (range.start == at
                || std::find(range.begins.begin(), range.begins.end(), at) != range.begins.end());
        if (in_step) {
            for (const Found& puzzle : range.found)
                if (puzzle.begin >= at && found.size() < filter.limit)
                    found.push_back(puzzle);
            at = range.next_begin;
            if (range.finished || found.size() >= filter.limit)
                continue;
        }
        RangeScan again = scan_range(
            fd, at, end, columns, scan, filter.limit - found.size(), block_bytes, never);
        found.insert(found.end(), again.found.begin(), again.found.end());
        at = again.next_begin;
    }
    ranges = {};

    // 4. The puzzles read into their places, in pieces of consecutive records. The list is
    // sized once, here, from the texts the scan measured; the readers only fill it.
    PuzzleList puzzles;
    {
        MappedVector<std::uint32_t> sizes(found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            sizes[i] = found[i].text_bytes;
        puzzles.append_unfilled(sizes);
    }
    MappedVector<char> placed(found.size());
    std::mutex resized_mutex;
    std::vector<std::pair<std::size_t, Puzzle>> resized; // records whose text changed size
    const std::size_t pieces = std::min<std::size_t>(found.size(), threads * 4ull);
    std::atomic<std::size_t> next_piece { 0 };
    run_on_threads(static_cast<unsigned>(std::min<std::size_t>(threads, pieces)), [&] {
        for (;;) {
            std::size_t piece = next_piece.fetch_add(1);
            if (piece >= pieces)
                return;
            std::size_t slot = found.size() * piece / pieces;
            const std::size_t last = found.size() * (piece + 1) / pieces;
            const std::uint64_t start = found[slot].begin;
            CsvReader reader = range_reader(fd, start, block_bytes);
            CsvRecord record;
            while (slot < last && reader.next(record)) {
                std::uint64_t begin = start + reader.record_begin();
                while (slot < last && found[slot].begin < begin)
                    ++slot; // the file changed since it was scanned
                if (slot == last || found[slot].begin != begin)
                    continue;
                if (auto puzzle = columns.read(record)) {
                    if (puzzles.fill(slot, *puzzle)) {
                        placed[slot] = 1;
                    } else {
                        std::lock_guard lock(resized_mutex);
                        resized.emplace_back(slot, std::move(*puzzle));
                    }
                }
                ++slot;
            }
        }
    });
    if (std::find(placed.begin(), placed.end(), 0) == placed.end())
        return puzzles;
    // The file changed since it was scanned: the puzzles that still read are kept, as they read
    // now.
    std::sort(resized.begin(), resized.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    PuzzleList kept;
    auto next_resized = resized.begin();
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        if (placed[i])
            kept.push_back(puzzles[i]);
        else if (next_resized != resized.end() && next_resized->first == i)
            kept.push_back((next_resized++)->second);
    }
    return kept;
}

runtime::Task<app::Message> search_puzzle_file(SearchFilter filter, std::filesystem::path csv_path)
{
    return runtime::Task<app::Message>::perform(
        [filter = std::move(filter), csv_path = std::move(csv_path)] {
            return search_puzzle_csv(csv_path, filter);
        },
        [](PuzzleList found) { return app::Message::SearchResultsLoaded { std::move(found) }; });
}

}
