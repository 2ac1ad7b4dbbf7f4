#include "model/puzzle_list.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {
using puzzles::Puzzle;
using puzzles::PuzzleList;

// Puzzles of every shape a list must keep apart: empty texts anywhere, texts longer than a
// block or too long for an entry, texts of many sizes so that the blocks fill up at every kind
// of boundary.
std::vector<Puzzle> assorted(int count)
{
    std::vector<Puzzle> puzzles;
    puzzles.push_back({});
    puzzles.push_back({ "", "fen", "", -1, 0, -2147483647 - 1, 2147483647, "", "url", "" });
    puzzles.push_back({ "long", std::string(3 << 20, 'f'), "e2e4", 1, 2, 3, 4, "t", "", "x" });
    // Texts of 64 KiB - 2 and 64 KiB - 1 together: the last kept in the entry, the first not.
    puzzles.push_back({ "a", std::string(65532, 'f'), "b", 5, 6, 7, 8, "", "", "" });
    puzzles.push_back({ "a", std::string(65532, 'f'), "b", 5, 6, 7, 8, "", "", "c" });
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        puzzles.push_back({ "id" + n, std::string(static_cast<std::size_t>(i % 97), 'r') + n,
            "e2e4 " + n, i, i + 1, i % 100 - 50, i * 7, i % 3 ? "mateIn2 " + n : "",
            "https://lichess.org/" + n, i % 5 ? "" : "Sicilian_Defense" });
    }
    return puzzles;
}

void expect_same(const PuzzleList& list, const std::vector<Puzzle>& puzzles)
{
    ASSERT_EQ(list.size(), puzzles.size());
    for (std::size_t i = 0; i < puzzles.size(); ++i)
        ASSERT_EQ(list[i], puzzles[i]) << "puzzle " << i;
    std::size_t i = 0;
    for (const Puzzle& puzzle : list)
        ASSERT_EQ(puzzle, puzzles[i++]);
    EXPECT_EQ(i, puzzles.size());
}
}

TEST(PuzzleList, KeepsEveryFieldAcrossBlocks)
{
    const std::vector<Puzzle> puzzles = assorted(30000);
    PuzzleList list;
    EXPECT_TRUE(list.empty());
    for (const Puzzle& puzzle : puzzles)
        list.push_back(puzzle);
    expect_same(list, puzzles);

    // A copy is equal and its own: growing it leaves the original as it was.
    PuzzleList copy = list;
    EXPECT_EQ(copy, list);
    copy.push_back(puzzles[5]);
    EXPECT_NE(copy, list);
    expect_same(list, puzzles);
    EXPECT_EQ(copy[puzzles.size()], puzzles[5]);

    // Reserved room is used before a new block.
    PuzzleList reserved;
    reserved.reserve(3, PuzzleList::text_bytes(puzzles[3]) + PuzzleList::text_bytes(puzzles[4]));
    reserved.push_back(puzzles[3]);
    reserved.push_back(puzzles[4]);
    reserved.push_back(puzzles[2]);
    expect_same(reserved, { puzzles[3], puzzles[4], puzzles[2] });
}

TEST(PuzzleList, FillsKeptRoomFromSeveralThreads)
{
    const std::vector<Puzzle> puzzles = assorted(5000);
    PuzzleList list { puzzles[10], puzzles[11] };
    std::vector<std::uint32_t> sizes;
    for (const Puzzle& puzzle : puzzles)
        sizes.push_back(static_cast<std::uint32_t>(PuzzleList::text_bytes(puzzle)));
    ASSERT_EQ(list.append_unfilled(sizes), 2u);
    list.push_back(puzzles[12]); // after the kept room

    // Back to front on four threads, so that neighbours are filled at the same time.
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = puzzles.size(); i-- > 0;)
                if (i % 4 == t)
                    EXPECT_TRUE(list.fill(2 + i, puzzles[i])) << "puzzle " << i;
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<Puzzle> expected { puzzles[10], puzzles[11] };
    expected.insert(expected.end(), puzzles.begin(), puzzles.end());
    expected.push_back(puzzles[12]);
    expect_same(list, expected);
}

TEST(PuzzleList, RefusesAFillOfAnotherSize)
{
    Puzzle three { "abc", "", "", 1, 2, 3, 4, "", "", "" };
    Puzzle four { "abcd", "", "", 1, 2, 3, 4, "", "", "" };
    PuzzleList list;
    std::vector<std::uint32_t> sizes { 3, 0, 3 };
    list.append_unfilled(sizes);
    EXPECT_FALSE(list.fill(0, four));
    EXPECT_FALSE(list.fill(1, three));
    EXPECT_FALSE(list.fill(2, four));
    EXPECT_EQ(list[0], Puzzle {}); // unfilled room reads as an empty puzzle
    EXPECT_TRUE(list.fill(0, three));
    EXPECT_TRUE(list.fill(1, Puzzle { .rating = 7 }));
    EXPECT_TRUE(list.fill(2, three));
    expect_same(list, { three, Puzzle { .rating = 7 }, three });
}
