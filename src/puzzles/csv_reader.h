// A reader of CSV records: comma-separated fields, double-quoted fields in which a doubled quote
// stands for one quote (and line breaks are part of the field), records ended by CR LF, LF or
// CR, empty lines skipped, fields never trimmed. It reads its source in large blocks and keeps
// only the current record, so its memory does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace puzzles {

// One record: its fields' bytes back to back.
class CsvRecord {
public:
    std::size_t size() const { return m_ends.size(); }
    std::string_view field(std::size_t index) const
    {
        std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[index] - begin);
    }
    // The record was longer than the reader keeps; its fields are cut short and it must be
    // passed over.
    bool too_long() const { return m_too_long; }

private:
    friend class CsvReader;
    std::string m_bytes;
    std::vector<std::uint32_t> m_ends;
    bool m_too_long = false;
};

class CsvReader {
public:
    // Fills the buffer with up to `size` bytes and answers how many; 0 at the end.
    using Source = std::function<std::size_t(char* buffer, std::size_t size)>;

    static constexpr std::size_t default_block_size = 1 << 20;
    // Longer records are read to their end but passed over, so that one broken quote cannot
    // make the reader hold the rest of the file.
    static constexpr std::size_t max_record_bytes = 1 << 20;

    explicit CsvReader(Source source, std::size_t block_size = default_block_size);
    // A reader of the whole text, for small inputs.
    static CsvReader from_text(std::string text);

    // The next record, or false at the end of the input.
    bool next(CsvRecord& record);

    // Records handed out so far.
    std::uint64_t records_read() const { return m_records_read; }

private:
    bool fill();

    Source m_source;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_skip_lf = false; // a CR ended the last record; an LF right after it belongs to it
    bool m_at_start = true;
    std::uint64_t m_records_read = 0;
};

// Reads a file in large blocks; none when it cannot be opened.
class CsvFile {
public:
    static std::optional<CsvFile> open(const std::filesystem::path& path);
    CsvFile(CsvFile&&) noexcept;
    CsvFile& operator=(CsvFile&&) = delete;
    ~CsvFile();
    CsvReader& reader() { return m_reader; }

private:
    explicit CsvFile(int fd);
    int m_fd;
    CsvReader m_reader;
};

}
