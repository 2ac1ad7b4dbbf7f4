/*
 * Reads CSV records one at a time from a byte source through a single block buffer. A record that
 * lies inside the block and holds no quote is handed out in place, with its commas as field ends;
 * any other is read again from its first byte by a state machine that copies it and can refill the
 * buffer midway. Both ways leave the read position behind the record's line end, where the next
 * call goes on. CsvFile supplies the bytes from a file descriptor that it owns.
 */
#include "puzzles/csv_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <fcntl.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <unistd.h>

namespace puzzles {
namespace {
    // The bytes that end an unquoted stretch of a field.
    constexpr std::array<bool, 256> stops = [] {
        std::array<bool, 256> table {};
        table[static_cast<unsigned char>(',')] = true;
        table[static_cast<unsigned char>('\r')] = true;
        table[static_cast<unsigned char>('\n')] = true;
        return table;
    }();
    // The same and the quote: the bytes that end a stretch of a record read in place.
    constexpr std::array<bool, 256> in_block_stops = [] {
        std::array<bool, 256> table = stops;
        table[static_cast<unsigned char>('"')] = true;
        return table;
    }();

    // AfterQuote is a state of its own because a quote inside a quoted field may close it or be
    // the first half of a doubled one, and the byte that decides may be in the next block.
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };

    // The commas, CR, LF and quotes among the 64 bytes at `data`, one bit each.
    std::uint64_t structure_mask(const char* data)
    {
#ifdef __SSE2__
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        std::uint64_t mask = 0;
        // Each round covers 16 bytes and fills bits 16 * i to 16 * i + 15, so bit n of the mask is
        // byte n. All 64 bytes must be readable.
        for (int i = 0; i < 4; ++i) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
            __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, quote)),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
            mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
                << (16 * i);
        }
        return mask;
#else
        std::uint64_t mask = 0;
        for (unsigned i = 0; i < 64; ++i) {
            char c = data[i];
            if (c == ',' || c == '"' || c == '\r' || c == '\n')
                mask |= std::uint64_t(1) << i;
        }
        return mask;
#endif
    }

    // The first comma, CR or LF at or after `at`, or `end`. Sixteen bytes at a time where the
    // processor allows.
    std::size_t find_stop(const char* data, std::size_t at, std::size_t end)
    {
#ifdef __SSE2__
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        // Only full groups of 16 inside the range are loaded; the table loop below takes the rest,
        // so nothing at or past `end` is read.
        while (at + 16 <= end) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, comma),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
            int mask = _mm_movemask_epi8(hits);
            // The lowest set bit is the earliest byte. __builtin_ctz is undefined for 0, hence the
            // test.
            if (mask != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            at += 16;
        }
#endif
        while (at < end && !stops[static_cast<unsigned char>(data[at])])
            ++at;
        return at;
    }
}

// The minimum of 64 bytes leaves room for the three bytes that fill() gathers to check for a
// byte-order mark, however small a block is asked for.
CsvReader::CsvReader(Source source, std::size_t block_size, Start start)
    : m_source(std::move(source))
    , m_buffer(std::max<std::size_t>(block_size, 64))
    , m_at_start(start == Start::AtFileStart)
{
}

CsvReader CsvReader::from_text(std::string text)
{
    // Text and offset are held through shared pointers, so copies of the lambda read the same text
    // and advance one offset.
    auto shared = std::make_shared<std::string>(std::move(text));
    auto offset = std::make_shared<std::size_t>(0);
    return CsvReader([shared, offset](char* buffer, std::size_t size) {
        std::size_t n = std::min(size, shared->size() - *offset);
        std::memcpy(buffer, shared->data() + *offset, n);
        *offset += n;
        // At the end of the text this is 0, which fill() takes as the end of the source.
        return n;
    });
}

bool CsvReader::fill()
{
    if (m_eof)
        return false;
    // Counts the old block before m_end is overwritten, so m_consumed + m_pos stays the offset of
    // the current byte in the source. Callers refill only once m_pos has reached m_end, as the
    // buffer is overwritten from its start.
    m_consumed += m_end;
    m_pos = 0;
    m_end = m_source(m_buffer.data(), m_buffer.size());
    if (m_end == 0) {
        m_eof = true;
        return false;
    }
    if (m_at_start) {
        // A byte-order mark is not part of the first column's name.
        m_at_start = false;
        // A source may hand over fewer bytes than asked for, so a mark split over several reads is
        // gathered first.
        while (m_end < 3) {
            std::size_t more = m_source(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (more == 0)
                break;
            m_end += more;
        }
        // The mark is skipped by moving m_pos, so record offsets still count its three bytes.
        if (m_end >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
    }
    return true;
}

// The record may point into m_buffer, so its bytes hold only until a later call refills the block.
bool CsvReader::next(CsvRecord& record)
{
    record.m_bytes.clear();
    record.m_ends.clear();
    record.m_in_block = nullptr;
    record.m_separator = 0;
    record.m_too_long = false;
    // Empty lines, and the LF of a CR LF, before the record.
    for (;;) {
        if (m_pos == m_end && !fill())
            return false;
        char c = m_buffer[m_pos];
        if (c != '\n' && c != '\r')
            break;
        ++m_pos;
    }
    m_record_begin = m_consumed + m_pos;
    ++m_records_read;
    // read_in_block moves m_pos only when it succeeds, so the second reader starts at the same
    // first byte.
    return read_in_block(record) || read_across_blocks(record);
}

// Most records hold no quote and end inside the block: their commas give the fields, and their
// bytes stay where they are. Any other record is left to read_across_blocks, from its start.
bool CsvReader::read_in_block(CsvRecord& record)
{
    const char* data = m_buffer.data();
    const std::size_t begin = m_pos;
    // A record with no line end within max_record_bytes fails here too and goes to the reader that
    // cuts it and marks it too long.
    const std::size_t last = std::min(m_end, begin + max_record_bytes);
    // Returns true to end the scan. A quote does so without setting m_in_block, which is how the
    // code after the scan tells failure from a finished record.
    auto at_stop = [&](std::size_t at) {
        char c = data[at];
        if (c == ',') {
            record.m_ends.push_back(static_cast<std::uint32_t>(at - begin));
            return false;
        }
        if (c == '"')
            return true;
        record.m_ends.push_back(static_cast<std::uint32_t>(at - begin));
        record.m_in_block = data + begin;
        // The separators are still among the bytes, so a field starts one past the previous end:
        // "ab,c" has ends 2 and 4, and its second field starts at 3. The copying reader drops them
        // and leaves this at 0.
        record.m_separator = 1;
        m_pos = at + 1;
        return true;
    };
    auto scan = [&] {
        std::size_t at = begin;
        // mask & (mask - 1) clears the lowest set bit, so the stops are visited in order, and only
        // whole groups of 64 below `last` are loaded.
        for (; at + 64 <= last; at += 64)
            for (std::uint64_t mask = structure_mask(data + at); mask != 0; mask &= mask - 1)
                if (at_stop(at + static_cast<std::size_t>(__builtin_ctzll(mask))))
                    return;
        for (; at < last; ++at)
            if (in_block_stops[static_cast<unsigned char>(data[at])] && at_stop(at))
                return;
    };
    scan();
    if (record.m_in_block)
        return true;
    // Ends noted before a quote or the end of the block must go, or the second reader would add
    // its own after them.
    record.m_ends.clear();
    return false;
}

bool CsvReader::read_across_blocks(CsvRecord& record)
{
    auto append = [&record](const char* bytes, std::size_t count) {
        // Bytes past the limit are dropped but scanning goes on to the line end, so the next
        // record still starts in the right place.
        std::size_t room = max_record_bytes - record.m_bytes.size();
        if (count > room) {
            record.m_too_long = true;
            count = room;
        }
        record.m_bytes.append(bytes, count);
    };
    auto end_field
        = [&record] { record.m_ends.push_back(static_cast<std::uint32_t>(record.m_bytes.size())); };

    // The record's first byte is in the block and is not a line end.
    State state = State::FieldStart;
    for (;;) {
        // The end of the source closes the open field in whatever state, even inside quotes; "a,"
        // at the very end gives "a" and an empty field.
        if (m_pos == m_end && !fill()) {
            end_field();
            return true;
        }
        const char* data = m_buffer.data();
        switch (state) {
        case State::FieldStart:
            // A quote opens a quoted field only as its first byte; further on, as in a"b, it is
            // plain text.
            if (data[m_pos] == '"') {
                state = State::Quoted;
                ++m_pos;
                continue;
            }
            state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            std::size_t stop = find_stop(data, m_pos, m_end);
            append(data + m_pos, stop - m_pos);
            m_pos = stop;
            // The block ended inside the field. The state is kept, so the stretch goes on in the
            // next block.
            if (stop == m_end)
                continue;
            char c = data[m_pos++];
            end_field();
            if (c == ',') {
                state = State::FieldStart;
                continue;
            }
            return true;
        }
        case State::Quoted: {
            // Commas and line ends are data inside quotes, so only a quote is searched for.
            const void* quote = std::memchr(data + m_pos, '"', m_end - m_pos);
            std::size_t stop = quote ? static_cast<const char*>(quote) - data : m_end;
            append(data + m_pos, stop - m_pos);
            m_pos = stop;
            if (quote) {
                ++m_pos;
                state = State::AfterQuote;
            }
            continue;
        }
        case State::AfterQuote:
            // The field "a""b" comes out as a"b, with the second quote of the pair standing for
            // both.
            if (data[m_pos] == '"') { // a doubled quote
                append("\"", 1);
                ++m_pos;
                state = State::Quoted;
            } else {
                // The field goes on unquoted up to its separator, as text after a closing
                // quote is commonly read.
                state = State::Unquoted;
            }
            continue;
        }
    }
}

std::optional<CsvFile> CsvFile::open(const std::filesystem::path& path)
{
    // O_CLOEXEC keeps the descriptor from passing to programs started while the file is open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return CsvFile(fd);
}

namespace {
    std::size_t read_fully(int fd, char* buffer, std::size_t size)
    {
        std::size_t total = 0;
        // read() may return less than asked for, so the loop goes on until the buffer is full;
        // EINTR only means a signal interrupted the call, which is made again.
        while (total < size) {
            ssize_t n = ::read(fd, buffer + total, size - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // a read error ends the file like its end does
            total += static_cast<std::size_t>(n);
        }
        return total;
    }
}

// The lambda captures the descriptor's value and not `this`, so it still works after the CsvFile
// has been moved.
CsvFile::CsvFile(int fd)
    : m_fd(fd)
    , m_reader([fd](char* buffer, std::size_t size) { return read_fully(fd, buffer, size); })
{
}

// The source object is left with -1, so its destructor does not close the descriptor that this
// object now owns.
CsvFile::CsvFile(CsvFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_reader(std::move(other.m_reader))
{
}

CsvFile::~CsvFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

}
