// A list of puzzles held compactly: the texts of all its puzzles packed into a few large blocks,
// and per puzzle a small fixed entry of where its texts end and its four numbers. A search can
// give hundreds of thousands of puzzles; six strings each would cost more than twice their
// text. A puzzle is handed out by value, as a Puzzle of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <vector>
#include "model/puzzle.h"

namespace puzzles {

class PuzzleList {
public:
    class const_iterator;
    using iterator = const_iterator;
    using value_type = Puzzle;
    using size_type = std::size_t;

    PuzzleList() = default;
    PuzzleList(std::initializer_list<Puzzle>);
    PuzzleList(const PuzzleList&);
    PuzzleList& operator=(const PuzzleList&);
    PuzzleList(PuzzleList&&) noexcept = default;
    PuzzleList& operator=(PuzzleList&&) noexcept = default;
    ~PuzzleList() = default;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // A copy of the puzzle at `index`, which is below size(); const, so that an assignment to
    // it, which could not change the list, does not compile.
    const Puzzle operator[](std::size_t index) const;
    const_iterator begin() const;
    const_iterator end() const;

    // Room for `count` more puzzles with `text_bytes` of text in all, so that pushing them
    // allocates nothing more: their texts go into one block of that size.
    void reserve(std::size_t count, std::size_t text_bytes);
    // Throws std::length_error for a puzzle whose texts are 4 GiB or more together.
    void push_back(const Puzzle&);

    // The bytes of text a puzzle takes in a list: its six texts together.
    static std::size_t text_bytes(const Puzzle&);

    // For filling a list from several threads: appends one empty puzzle per size, with room for
    // that many bytes of text kept for it in one new block, and answers the first one's index.
    // Each is then set at most once by `fill`.
    std::size_t append_unfilled(std::span<const std::uint32_t> text_sizes);
    // Sets the unfilled puzzle at `index` when the puzzle's text_bytes are the size its room was
    // kept for, and answers whether it did. Calls for different indexes may run at the same time
    // on different threads, with no other call on the list meanwhile.
    bool fill(std::size_t index, const Puzzle&);

    // The same puzzles in the same order.
    bool operator==(const PuzzleList&) const;

private:
    static constexpr std::size_t text_fields = 6;
    // Texts of 64 KiB or more together are rare: their ends are kept aside, and the entry's last
    // end says so.
    static constexpr std::uint16_t long_text = 0xFFFF;
    struct Entry {
        std::uint64_t offset = 0; // where its text begins in the list's text
        std::uint16_t ends[text_fields] = {}; // where each text ends, from `offset`
        std::int32_t rating = 0;
        std::int32_t rd = 0;
        std::int32_t popularity = 0;
        std::int32_t nb_plays = 0;
    };
    // One allocation of text; the list's text is its blocks one after the other, each taking
    // the offsets from `start` to `start + capacity`.
    struct Block {
        std::uint64_t start = 0;
        std::size_t used = 0;
        std::size_t capacity = 0;
        std::unique_ptr<char[]> bytes;
    };

    using Ends = std::array<std::uint32_t, text_fields>;
    struct LongEnds {
        std::size_t index = 0; // the entry's
        Ends ends {};
    };

    const Block& block_of(std::uint64_t offset) const;
    Block& open_block(std::size_t capacity);
    Ends ends_of(std::size_t index) const;
    LongEnds& long_ends_of(std::size_t index);
    void write(std::size_t index, char* to, const Puzzle&);

    std::vector<Entry> m_entries;
    std::vector<Block> m_blocks;
    std::vector<LongEnds> m_long_ends; // in the order of their entries
};

class PuzzleList::const_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Puzzle;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = const Puzzle;

    const_iterator() = default;
    const Puzzle operator*() const { return (*m_list)[m_index]; }
    const_iterator& operator++()
    {
        ++m_index;
        return *this;
    }
    const_iterator operator++(int)
    {
        const_iterator was = *this;
        ++m_index;
        return was;
    }
    bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

private:
    friend class PuzzleList;
    const_iterator(const PuzzleList* list, std::size_t index)
        : m_list(list)
        , m_index(index)
    {
    }
    const PuzzleList* m_list = nullptr;
    std::size_t m_index = 0;
};

inline PuzzleList::const_iterator PuzzleList::begin() const
{
    return { this, 0 };
}
inline PuzzleList::const_iterator PuzzleList::end() const
{
    return { this, size() };
}

}
