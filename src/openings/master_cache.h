// The explorer's answers kept on disk (megadatabase.json) and the steps from one position key to
// the next: the file's text, its one writer, and the position after a move.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
#include "base/result.h"
#include "model/explorer.h"

namespace openings {

// The whole file: one JSON object from position key to answer, white space around it allowed.
// A key given twice keeps its later answer; inside an answer a repeated key is an error, and
// one answer that does not read fails the whole text. A text that begins with a byte-order mark
// is refused.
Result<MasterCache> read_master_cache(std::string_view text);
std::optional<MasterCache> master_cache_from_json(std::string_view text);

// The compact text: no white space outside the texts, every field of every record in its fixed
// order, absent values as null, texts with quote, backslash and control characters escaped and
// everything else as it stands. An empty cache is "{}".
std::string master_cache_to_json(const MasterCache&);

// The key of the position after the move (coordinate text: from square, to square and, in a
// text of exactly five bytes, "q", "r", "b" or "n" for a promotion); none when the FEN does not
// read or the move is not legal there. The explorer's king-takes-own-rook castling is taken as
// the king's two-square step.
std::optional<std::string> fen_after_move(std::string_view fen, std::string_view uci);

// Far above what years of answers make (10,000 positions take about 20 MB).
inline constexpr std::uint64_t master_cache_size_limit = 512ull << 20;

// What the file at a path holds: its cache, and whether the file is there but does not read as
// one (missing gives an empty cache that is not broken).
struct MasterCacheRead {
    MasterCache cache;
    bool broken = false;
};
MasterCacheRead read_master_cache_file(const std::filesystem::path&);

// The one writer of megadatabase.json. It keeps the union of every answer stored (what the file
// held at its start, then each store), and writes on a thread of its own, one write at a time:
// whenever a store changed an answer, the whole union goes to a temporary file that is renamed
// over the old one, so the file always reads. A file that is there but does not read is moved
// aside to "<name>.bad" before the first write. Answers still unwritten are written when the
// writer is destroyed.
//
// store() only queues the answer, so the main thread never waits for a write.
class MasterCacheWriter {
public:
    explicit MasterCacheWriter(std::filesystem::path path);
    ~MasterCacheWriter();
    MasterCacheWriter(const MasterCacheWriter&) = delete;
    MasterCacheWriter& operator=(const MasterCacheWriter&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    void store(std::string key, LichessBookResponse answer);
    // The answer the union holds for the key; waits for the file to be read first.
    std::optional<LichessBookResponse> find(const std::string& key) const;
    // A copy of the union; waits for the file to be read first. The start-up job takes the
    // file's answers from here instead of reading the file a second time.
    MasterCache answers() const;
    // Waits until every answer stored so far is in the file (or its write failed).
    void flush();
    // How many times the file was written.
    std::size_t writes() const;

private:
    void work(std::stop_token stop);

    std::filesystem::path m_path;

    mutable std::mutex m_mutex; // guards the fields below
    mutable std::condition_variable_any m_changed;
    std::vector<std::pair<std::string, LichessBookResponse>> m_pending;
    bool m_loaded = false;
    std::size_t m_stored = 0; // stores queued so far
    std::size_t m_done = 0; // stores merged and written
    std::size_t m_writes = 0;

    mutable std::shared_mutex m_union_mutex; // the worker changes m_union, readers share it
    MasterCache m_union;

    std::jthread m_thread;
};

}
