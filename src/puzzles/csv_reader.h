// A reader of CSV records: comma-separated fields, double-quoted fields in which a doubled quote
// stands for one quote (and line breaks are part of the field), records ended by CR LF, LF or
// CR, empty lines skipped, fields never trimmed. It reads its source in large blocks and keeps
// only the current record, so its memory does not grow with the file. Between two records the
// reader holds no state, so a reader started at any record's first byte reads from there exactly
// as one started at the beginning does: the parallel scan relies on it.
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

// One record: its fields' bytes back to back. A record without quotes that lies inside one block
// is not copied: its fields are views of the reader's block, valid until the reader's next call.
class CsvRecord {
public:
    std::size_t size() const { return m_ends.size(); }
    std::string_view field(std::size_t index) const
    {
        std::uint32_t begin = index == 0 ? 0 : m_ends[index - 1] + m_separator;
        const char* bytes = m_in_block ? m_in_block : m_bytes.data();
        return std::string_view(bytes + begin, m_ends[index] - begin);
    }
    // The record was longer than the reader keeps; its fields are cut short and it must be
    // passed over.
    bool too_long() const { return m_too_long; }

private:
    friend class CsvReader;
    std::string m_bytes;
    const char* m_in_block
        = nullptr; // the record's first byte in the reader's block, if not copied
    std::vector<std::uint32_t> m_ends;
    std::uint32_t m_separator = 0; // 1 when the commas lie between the fields' bytes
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

    // A source that starts inside a file (`Start::InsideFile`) has no byte-order mark to pass over.
    enum class Start { AtFileStart, InsideFile };
    explicit CsvReader(Source source, std::size_t block_size = default_block_size,
        Start start = Start::AtFileStart);
    // A reader of the whole text, for small inputs.
    static CsvReader from_text(std::string text);

    // The next record, or false at the end of the input.
    bool next(CsvRecord& record);

    // Records handed out so far.
    std::uint64_t records_read() const { return m_records_read; }
    // Where the record last handed out begins, counted in bytes from the source's start.
    std::uint64_t record_begin() const { return m_record_begin; }
    // How many of the source's bytes the records handed out so far, their line ends and the
    // empty lines before them take up; at the end of the input, the source's size.
    std::uint64_t offset() const { return m_consumed + m_pos; }

private:
    bool fill();
    bool read_in_block(CsvRecord&);
    bool read_across_blocks(CsvRecord&);

    Source m_source;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_at_start = true;
    std::uint64_t m_consumed = 0; // the source's bytes before the block
    std::uint64_t m_record_begin = 0;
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
