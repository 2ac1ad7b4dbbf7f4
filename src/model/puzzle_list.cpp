/*
 * Packs the six texts of each puzzle end to end into shared character blocks and rebuilds a Puzzle
 * from them when one is asked for. Text comes in by two ways: push_back writes behind the used
 * part of the last block, while append_unfilled first lays out the rooms and fill later writes
 * into one of them; both end in write. Reading goes from an entry's offset to its block by binary
 * search and then cuts the texts at the kept ends. The blocks therefore have to stay sorted by
 * their start, and the long ends by their index.
 */
#include "model/puzzle_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace puzzles {
namespace {
    // Blocks that a list grows by push_back double from the smallest to the largest, so that a
    // short list stays small and a long one wastes at most the unused end of its last block.
    constexpr std::size_t smallest_block = 4 << 10;
    constexpr std::size_t largest_block = 1 << 20;

    // The ends are 32-bit counts from the puzzle's own offset, so its texts together must fit in
    // 32 bits, however long the whole list is.
    constexpr std::size_t max_puzzle_text = std::numeric_limits<std::uint32_t>::max();

    // The six texts in the order a list keeps them.
    std::string_view text_of(const Puzzle& puzzle, std::size_t field)
    {
        // The numbers are shared with operator[], which puts field 0 back into puzzle_id and field
        // 5 into opening_tags. A change of order here has to be made there too.
        switch (field) {
        case 0:
            return puzzle.puzzle_id;
        case 1:
            return puzzle.fen;
        case 2:
            return puzzle.moves;
        case 3:
            return puzzle.themes;
        case 4:
            return puzzle.game_url;
        default:
            return puzzle.opening_tags;
        }
    }
}

PuzzleList::PuzzleList(std::initializer_list<Puzzle> puzzles)
{
    std::size_t bytes = 0;
    for (const Puzzle& puzzle : puzzles)
        bytes += text_bytes(puzzle);
    reserve(puzzles.size(), bytes);
    for (const Puzzle& puzzle : puzzles)
        push_back(puzzle);
}

// A copy keeps the offsets: each block is copied as far as it is used.
PuzzleList::PuzzleList(const PuzzleList& other)
    : m_entries(other.m_entries)
    , m_long_ends(other.m_long_ends)
{
    m_blocks.reserve(other.m_blocks.size());
    for (const Block& block : other.m_blocks) {
        // An entry that points into a block without used text has no text itself, and operator[]
        // returns such a puzzle before it looks for a block.
        if (block.used == 0)
            continue;
        Block& copy = m_blocks.emplace_back();
        copy.start = block.start;
        // The copy has no spare room, so the next push with text opens a new block. The gaps this
        // leaves between the offsets of two blocks do no harm, as block_of compares only starts.
        copy.used = copy.capacity = block.used;
        copy.bytes = std::make_unique_for_overwrite<char[]>(block.used);
        std::memcpy(copy.bytes.get(), block.bytes.get(), block.used);
    }
}

PuzzleList& PuzzleList::operator=(const PuzzleList& other)
{
    // The copy is complete before it is moved in, so a failed allocation leaves this list as it
    // was.
    if (this != &other)
        *this = PuzzleList(other);
    return *this;
}

std::size_t PuzzleList::text_bytes(const Puzzle& puzzle)
{
    std::size_t bytes = 0;
    for (std::size_t field = 0; field < text_fields; ++field)
        bytes += text_of(puzzle, field).size();
    return bytes;
}

const PuzzleList::Block& PuzzleList::block_of(std::uint64_t offset) const
{
    // Finds the first block that starts after the offset; the one before it holds the text. With
    // starts 0, 4096 and 12288, offset 5000 stops at 12288 and gives the block at 4096. Some block
    // must start at or before the offset.
    auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), offset,
        [](std::uint64_t at, const Block& block) { return at < block.start; });
    return *std::prev(after);
}

PuzzleList::Block& PuzzleList::open_block(std::size_t capacity)
{
    // Counting from the capacity and not from the used part keeps the ranges apart, even if the
    // earlier block had room left.
    std::uint64_t start = m_blocks.empty() ? 0 : m_blocks.back().start + m_blocks.back().capacity;
    Block& block = m_blocks.emplace_back();
    block.start = start;
    block.capacity = capacity;
    block.bytes = std::make_unique_for_overwrite<char[]>(capacity);
    return block;
}

PuzzleList::Ends PuzzleList::ends_of(std::size_t index) const
{
    const Entry& entry = m_entries[index];
    // The mark cannot be mistaken for a real end: a total of 65534 is still kept in the entry,
    // while 65535 already goes to the long ends.
    if (entry.ends[text_fields - 1] == long_text) {
        auto at = std::lower_bound(m_long_ends.begin(), m_long_ends.end(), index,
            [](const LongEnds& kept, std::size_t wanted) { return kept.index < wanted; });
        return at->ends;
    }
    Ends ends;
    std::copy(std::begin(entry.ends), std::end(entry.ends), ends.begin());
    return ends;
}

PuzzleList::LongEnds& PuzzleList::long_ends_of(std::size_t index)
{
    auto at = std::lower_bound(m_long_ends.begin(), m_long_ends.end(), index,
        [](const LongEnds& kept, std::size_t wanted) { return kept.index < wanted; });
    // Inserting at the found place keeps the order that the binary searches need. It can move the
    // other elements, so a reference from an earlier call must not be used afterwards.
    if (at == m_long_ends.end() || at->index != index)
        at = m_long_ends.insert(at, LongEnds { index, {} });
    return *at;
}

const Puzzle PuzzleList::operator[](std::size_t index) const
{
    const Entry& entry = m_entries[index];
    Puzzle puzzle;
    puzzle.rating = entry.rating;
    puzzle.rd = entry.rd;
    puzzle.popularity = entry.popularity;
    puzzle.nb_plays = entry.nb_plays;
    // Ends never fall from one field to the next, so a last end of 0 means six empty texts. An
    // entry still waiting for its fill reads the same way.
    if (entry.ends[text_fields - 1] == 0)
        return puzzle; // no text, maybe in no block
    const Block& block = block_of(entry.offset);
    const char* text = block.bytes.get() + (entry.offset - block.start);
    const Ends ends = ends_of(index);
    auto field = [&](std::size_t field) {
        // Each text begins where the one before it ends: with ends 5 and 55, field 1 starts at 5
        // and is 50 characters long.
        std::uint32_t from = field == 0 ? 0 : ends[field - 1];
        return std::string(text + from, ends[field] - from);
    };
    puzzle.puzzle_id = field(0);
    puzzle.fen = field(1);
    puzzle.moves = field(2);
    puzzle.themes = field(3);
    puzzle.game_url = field(4);
    puzzle.opening_tags = field(5);
    return puzzle;
}

void PuzzleList::reserve(std::size_t count, std::size_t text_bytes)
{
    m_entries.reserve(m_entries.size() + count);
    if (text_bytes == 0)
        return;
    if (!m_blocks.empty() && m_blocks.back().capacity - m_blocks.back().used >= text_bytes)
        return;
    open_block(text_bytes);
}

// A long puzzle's ends are kept in a place that, for a puzzle filled later, was made when its
// room was kept, so that fills at the same time change no list but their own entries'.
void PuzzleList::write(std::size_t index, char* to, const Puzzle& puzzle)
{
    Entry& entry = m_entries[index];
    Ends ends;
    std::uint32_t end = 0;
    for (std::size_t field = 0; field < text_fields; ++field) {
        std::string_view text = text_of(puzzle, field);
        // For a puzzle without text, fill passes a null `to`, which memcpy must not be given even
        // for zero bytes.
        if (!text.empty())
            std::memcpy(to + end, text.data(), text.size());
        // The cast loses nothing: push_back refuses larger totals, and fill accepts only a size
        // that matches the room kept.
        end += static_cast<std::uint32_t>(text.size());
        ends[field] = end;
    }
    if (end < long_text) {
        std::copy(ends.begin(), ends.end(), std::begin(entry.ends));
    } else {
        std::fill(std::begin(entry.ends), std::end(entry.ends), std::uint16_t(0));
        entry.ends[text_fields - 1] = long_text;
        long_ends_of(index).ends = ends;
    }
    entry.rating = puzzle.rating;
    entry.rd = puzzle.rd;
    entry.popularity = puzzle.popularity;
    entry.nb_plays = puzzle.nb_plays;
}

void PuzzleList::push_back(const Puzzle& puzzle)
{
    static_assert(sizeof(Entry) <= 40, "a puzzle costs its text and a small entry");
    const std::size_t bytes = text_bytes(puzzle);
    // Checked before the list is touched, so a refused puzzle changes nothing.
    if (bytes > max_puzzle_text)
        throw std::length_error("a puzzle's texts take 4 GiB or more");
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < bytes) {
        // Blocks go 4 KiB, 8 KiB, 16 KiB and so on up to 1 MiB; a puzzle larger than the next step
        // gets a block of just its size.
        std::size_t grown = m_blocks.empty()
            ? smallest_block
            : std::clamp(m_blocks.back().capacity * 2, smallest_block, largest_block);
        open_block(std::max(bytes, grown));
    }
    Block& block = m_blocks.back();
    Entry& entry = m_entries.emplace_back();
    entry.offset = block.start + block.used;
    write(m_entries.size() - 1, block.bytes.get() + block.used, puzzle);
    block.used += bytes;
}

std::size_t PuzzleList::append_unfilled(std::span<const std::uint32_t> text_sizes)
{
    const std::size_t first = m_entries.size();
    std::size_t bytes = 0;
    for (std::uint32_t size : text_sizes)
        bytes += size;
    m_entries.reserve(first + text_sizes.size());
    Block* block = bytes == 0 ? nullptr : &open_block(bytes);
    std::uint64_t offset = block ? block->start
        : m_blocks.empty()       ? 0
                                 : m_blocks.back().start + m_blocks.back().used;
    for (std::uint32_t size : text_sizes) {
        // The place is made now because an insertion during parallel fills would move the elements
        // other threads are writing. The size is the index of the entry about to be appended.
        if (size >= long_text)
            long_ends_of(m_entries.size());
        Entry& entry = m_entries.emplace_back();
        entry.offset = offset;
        offset += size;
    }
    // The whole block counts as used before any text is in it, so later pushes stay out of the
    // rooms and fill finds the end of the last one.
    if (block)
        block->used = bytes;
    return first;
}

bool PuzzleList::fill(std::size_t index, const Puzzle& puzzle)
{
    // The room kept ends where the next puzzle's begins, or with its block's used text. Only
    // this entry's texts and numbers are written, never an offset, so that fills of other
    // entries can read theirs meanwhile.
    Entry& entry = m_entries[index];
    const std::size_t bytes = text_bytes(puzzle);
    if (bytes == 0) {
        if (index + 1 < m_entries.size() && m_entries[index + 1].offset != entry.offset)
            return false;
        write(index, nullptr, puzzle);
        return true;
    }
    if (m_blocks.empty())
        return false;
    const Block& block = block_of(entry.offset);
    std::uint64_t end = block.start + block.used;
    if (index + 1 < m_entries.size())
        end = std::min(end, m_entries[index + 1].offset);
    // The order is tested first because the subtraction is unsigned and would wrap round to a huge
    // size.
    if (end < entry.offset || end - entry.offset != bytes)
        return false;
    write(index, block.bytes.get() + (entry.offset - block.start), puzzle);
    return true;
}

bool PuzzleList::operator==(const PuzzleList& other) const
{
    if (size() != other.size())
        return false;
    // Compared puzzle by puzzle, since equal lists may have their texts split into blocks
    // differently, depending on how they were filled.
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

}
