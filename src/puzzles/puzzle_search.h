// The search over the puzzle CSV file: one pass from the first record, keeping the puzzles that
// pass the filter, up to a limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "model/message.h"
#include "model/puzzle.h"
#include "model/puzzle_list.h"
#include "puzzles/csv_reader.h"
#include "runtime/task.h"

namespace puzzles {

struct SearchFilter {
    std::string variation_name = std::string(app::any_variation_name);
    std::uint64_t limit = 5000; // 0 asks for no puzzle: the list is empty
    std::int32_t min_rating = 0;
    std::int32_t max_rating = 4500;
    std::int32_t min_popularity = 0;
    std::uint8_t side = 0; // 0 any, 1 white, 2 black, 3 none chosen
    std::uint8_t opening = 0; // an Openings value; 0 Any
    std::uint8_t theme = 0; // a PuzzleTheme value; 0 All
};

// Where each puzzle field sits in the records, found from the header row by name.
class PuzzleColumns {
public:
    // The nine columns from "PuzzleId" to "GameUrl" are required and "OpeningTags" is
    // optional; a missing required column or a name given twice makes every record unreadable.
    explicit PuzzleColumns(const CsvRecord& header);
    bool usable() const { return m_usable; }

    // The record as a puzzle: none when its field count differs from the header's, a number is
    // not a signed 32-bit decimal or a text field is not UTF-8.
    std::optional<Puzzle> read(const CsvRecord&) const;
    // The bytes of text the record's puzzle takes in a PuzzleList; none when read() gives none.
    std::optional<std::size_t> text_bytes(const CsvRecord&) const;

private:
    friend class PuzzleScan;
    struct Fields;
    std::optional<Fields> fields(const CsvRecord&) const;
    static constexpr std::size_t absent = static_cast<std::size_t>(-1);
    std::size_t m_field_count = 0;
    std::size_t m_index[10];
    bool m_usable = false;
};

// Reads the header, then the records in order, and gives the passing puzzles in file order. The
// scan stops as soon as `limit` puzzles are collected; the rest of the input is not read.
PuzzleList scan_puzzles(CsvReader&, const SearchFilter&);

// How the file scan shares its work: the file is cut into byte ranges, each read by its own
// reader on one of `threads` threads.
struct ScanSharing {
    unsigned threads = 0; // 0: one per core of the machine
    std::uint64_t range_bytes = 0; // 0: chosen from the file's size and the threads
    // Small blocks read as fast as large ones and leave less behind: the heap of each thread
    // that read keeps about one block after the scan.
    std::size_t block_bytes = 64 << 10;
};

// The scan of the file at `csv_path`, with the result of scan_puzzles on the whole file: the same
// puzzles in the same order, and no range past the limit's last puzzle is read to its end. A
// file that cannot be opened gives an empty list.
PuzzleList search_puzzle_csv(
    const std::filesystem::path& csv_path, const SearchFilter&, const ScanSharing& = {});

// The scan as a task on the worker pool; it always delivers a list, possibly empty. The path is
// the puzzle file of the settings read at start.
runtime::Task<app::Message> search_puzzle_file(SearchFilter, std::filesystem::path csv_path);

}
