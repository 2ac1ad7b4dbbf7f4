/*
 * Reads CSV text through CsvReader and compares the records with expected lists of fields. Each
 * case is read once as a whole and then through trickling_reader(), which hands over a few bytes
 * per call, and both must give the same records. A last test checks that an oversized record is
 * passed over without losing the one behind it.
 */
#include "puzzles/csv_reader.h"

#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {
using Records = std::vector<std::vector<std::string>>;

Records read_all(puzzles::CsvReader& reader)
{
    Records records;
    puzzles::CsvRecord record;
    while (reader.next(record)) {
        std::vector<std::string> fields;
        // Copies the fields out, since the same record object is filled again by the next call.
        for (std::size_t i = 0; i < record.size(); ++i)
            fields.emplace_back(record.field(i));
        records.push_back(fields);
    }
    return records;
}

// Feeds the text a few bytes at a time, so that every state of the reader meets a block end.
puzzles::CsvReader trickling_reader(std::string text, std::size_t step)
{
    // Shared, so that copies of the callback go on from one common position.
    auto offset = std::make_shared<std::size_t>(0);
    return puzzles::CsvReader(
        [text, offset, step](char* buffer, std::size_t size) {
            // Becomes 0 once the text is used up, which tells the reader that the input has ended.
            std::size_t n = std::min({ size, step, text.size() - *offset });
            text.copy(buffer, n, *offset);
            *offset += n;
            return n;
        },
        step);
}

struct Case {
    const char* name;
    std::string text;
    Records expected;
};

// A blank line is no record, but a line with just "" is one with an empty field. A quote opens a
// quoted field only at the field's start; text behind the closing quote is added to the field, so
// "ab"cd gives abcd. An unclosed quote takes in the rest of the text, its line break included.
const std::vector<Case> cases = {
    { "plain", "a,b,c\n1,2,3\n", { { "a", "b", "c" }, { "1", "2", "3" } } },
    { "no final line break", "a,b\n1,2", { { "a", "b" }, { "1", "2" } } },
    { "crlf", "a,b\r\n1,2\r\n", { { "a", "b" }, { "1", "2" } } },
    { "cr only", "a,b\r1,2\r", { { "a", "b" }, { "1", "2" } } },
    { "empty lines", "\n\na\r\n\r\n\rb\n\n", { { "a" }, { "b" } } },
    { "empty fields", ",\n,,x\n", { { "", "" }, { "", "", "x" } } },
    { "not trimmed", " a , b\n", { { " a ", " b" } } },
    { "quoted", "\"a,b\",\"say \"\"hi\"\"\"\n", { { "a,b", "say \"hi\"" } } },
    { "quoted empty field is a record", "\"\"\n", { { "" } } },
    { "line break inside quotes", "\"one\ntwo\",x\n", { { "one\ntwo", "x" } } },
    { "quote inside unquoted field", "a\"b,c\n", { { "a\"b", "c" } } },
    { "text after closing quote", "\"ab\"cd,e\n", { { "abcd", "e" } } },
    { "unclosed quote ends at the end", "\"abc\n", { { "abc\n" } } },
    { "byte-order mark", "\xEF\xBB\xBFPuzzleId,FEN\n", { { "PuzzleId", "FEN" } } },
};
}

TEST(CsvReader, ReadsRecordsInEveryBlockSize)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = puzzles::CsvReader::from_text(c.text);
        EXPECT_EQ(read_all(whole), c.expected);
        // Step 1 splits CR LF, doubled quotes and the three bytes of the byte-order mark.
        for (std::size_t step : { 1u, 2u, 3u }) {
            SCOPED_TRACE(step);
            auto trickle = trickling_reader(c.text, step);
            EXPECT_EQ(read_all(trickle), c.expected);
        }
    }
}

TEST(CsvReader, PassesOverARecordTooLongToKeepAndGoesOn)
{
    // The long field is quoted and followed by another, so the reader has to go past the closing
    // quote and ,y to find the record's end.
    std::string text
        = "\"" + std::string(puzzles::CsvReader::max_record_bytes + 10, 'x') + "\",y\nnext\n";
    auto reader = puzzles::CsvReader::from_text(text);
    puzzles::CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_TRUE(record.too_long());
    ASSERT_TRUE(reader.next(record));
    EXPECT_FALSE(record.too_long());
    EXPECT_EQ(record.field(0), "next");
    EXPECT_FALSE(reader.next(record));
    // The record that was too long counts too.
    EXPECT_EQ(reader.records_read(), 2u);
}
