// The file scan cut into byte ranges against one reader from the file's start, on generated files
// whose records cross the ranges' edges in every way the CSV rules allow.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "model/settings_enums.h"
#include "puzzles/puzzle_search.h"

namespace {
const std::string header
    = "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,OpeningTags";

class CsvWriter {
public:
    explicit CsvWriter(std::uint64_t seed)
        : m_random(seed)
    {
    }

    // A header and `records` records with a mix of quoted fields (commas, doubled quotes and line
    // breaks inside), CR LF, LF and lone CR line ends, empty lines, records with a field too few
    // or too many, stray quotes inside unquoted fields and, now and then, a quote never closed.
    std::string file(int records)
    {
        std::string text = header + line_end();
        for (int i = 0; i < records; ++i) {
            while (chance(8))
                text += line_end(); // an empty line
            std::vector<std::string> fields = { "p" + std::to_string(i), text_field("8/8/8 w"),
                text_field("e2e4 e7e5"), number(), number(), number(), number(), themes(),
                text_field("https://x/black"), text_field("Sicilian_Defense") };
            if (chance(12))
                fields.pop_back();
            else if (chance(12))
                fields.push_back(text_field("extra"));
            for (std::size_t f = 0; f < fields.size(); ++f)
                text += (f ? "," : "") + fields[f];
            if (chance(300))
                text += ",\"never closed"; // swallows the rest of the file
            text += line_end();
        }
        return text;
    }

private:
    bool chance(unsigned one_in) { return m_random() % one_in == 0; }

    std::string line_end()
    {
        const char* ends[] = { "\n", "\r\n", "\r" };
        return ends[m_random() % 3];
    }

    std::string number()
    {
        if (chance(20))
            return "x" + std::to_string(m_random() % 10); // not a number: the record is left out
        return std::to_string(static_cast<int>(m_random() % 3000) - 100);
    }

    std::string themes() { return chance(2) ? text_field("fork short") : text_field("mate"); }

    // The text as a field: plain, or quoted with CSV's own characters inside.
    std::string text_field(std::string text)
    {
        switch (m_random() % 8) {
        case 0:
            return "\"" + text + ",\n" + text + "\"";
        case 1:
            return "\"" + text + "\r\n\"\"q\"\"\"";
        case 2:
            return "\"" + text + "\r\r\"";
        case 3:
            return "\"" + text + "\"";
        case 4:
            return text + "\"stray";
        default:
            return text;
        }
    }

    std::mt19937_64 m_random;
};

std::vector<std::string> ids(const puzzles::PuzzleList& found)
{
    std::vector<std::string> result;
    for (const auto& puzzle : found)
        result.push_back(puzzle.puzzle_id);
    return result;
}
}

TEST(ParallelScan, GivesTheSequentialReadersPuzzlesOnGeneratedFiles)
{
    const auto path = std::filesystem::path(TNK_BINARY_DIR) / "parallel_scan_test.csv";
    puzzles::SearchFilter filter;
    filter.theme = static_cast<std::uint8_t>(app::PuzzleTheme::Fork);
    filter.min_rating = 0;
    filter.min_popularity = std::numeric_limits<std::int32_t>::min();
    std::size_t found = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        std::string text = CsvWriter(seed).file(60 + static_cast<int>(seed % 7) * 30);
        std::ofstream(path, std::ios::binary) << text;
        for (std::uint64_t limit : { 1ull, 7ull, 40ull, ~0ull }) {
            filter.limit = limit;
            auto whole = puzzles::CsvReader::from_text(text);
            auto expected = ids(puzzles::scan_puzzles(whole, filter));
            found += expected.size();
            for (std::uint64_t range_bytes : { 1ull, 13ull, 97ull, 1000ull }) {
                for (unsigned threads : { 2u, 5u }) {
                    SCOPED_TRACE(::testing::Message()
                        << "seed " << seed << ", limit " << limit << ", ranges of " << range_bytes
                        << " bytes, " << threads << " threads");
                    puzzles::ScanSharing sharing { threads, range_bytes, 64 };
                    EXPECT_EQ(ids(puzzles::search_puzzle_csv(path, filter, sharing)), expected);
                }
            }
        }
    }
    EXPECT_GT(found, 1000u); // the files hold puzzles to find
    std::filesystem::remove(path);
}

TEST(ParallelScan, FindsPuzzlesOfFilesWithOnlyAHeaderOrAnEmptyOne)
{
    const auto path = std::filesystem::path(TNK_BINARY_DIR) / "parallel_scan_edges.csv";
    puzzles::ScanSharing sharing { 4, 1, 64 };
    for (std::string text : { std::string(), header, header + "\r\n",
             "\xEF\xBB\xBF" + header + "\np1,8/8/8 w,e2e4,1500,80,1,1,fork,u,\n\n" }) {
        std::ofstream(path, std::ios::binary) << text;
        auto whole = puzzles::CsvReader::from_text(text);
        EXPECT_EQ(ids(puzzles::search_puzzle_csv(path, {}, sharing)),
            ids(puzzles::scan_puzzles(whole, {})));
    }
    std::filesystem::remove(path);
}
