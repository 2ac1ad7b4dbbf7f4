// A PGN tokenizer that walks a text of many games and hands what it finds to a visitor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include "base/result.h"

namespace pgn {

// Every call has a default that ignores it. Texts handed over are views that live only for the
// call; tag values come unescaped, and bytes that are not UTF-8 in tags and comments arrive
// replaced by U+FFFD (with one problem reported for the game).
class Visitor {
public:
    virtual ~Visitor() = default;

    // `line` is where the game's first token stands, counted from 1.
    virtual void begin_game(int /*line*/) { }
    virtual void tag(std::string_view /*name*/, std::string_view /*value*/) { }
    // A move as written, without its annotation marks ("!", "?!", …), which come as nag().
    // `depth` is 0 on the main line and grows by one in each nested variation.
    virtual void move(std::string_view /*san*/, int /*depth*/) { }
    virtual void comment(std::string_view /*text*/, int /*depth*/) { }
    // A numeric annotation glyph ($1 … $255); "!" is 1, "?" 2, "!!" 3, "??" 4, "!?" 5, "?!" 6.
    virtual void nag(int /*number*/, int /*depth*/) { }
    // `depth` is the depth of the variation that begins or ends (1 for a variation of the main
    // line).
    virtual void begin_variation(int /*depth*/) { }
    virtual void end_variation(int /*depth*/) { }
    // "1-0", "0-1", "1/2-1/2" or "*".
    virtual void result(std::string_view /*text*/) { }
    // Something in the game's text that was skipped or mended; reading goes on.
    virtual void problem(const Error& /*error*/) { }
    virtual void end_game() { }
    // The game begun could not be read (the error says why): what was handed over since its
    // begin_game() is void, and no end_game() follows. Its text is passed over up to the next
    // tag section after its moves, and reading goes on there.
    virtual void skip_game(const Error& /*error*/) { }
    // Asked after each game that ends or is skipped: true stops the reading there.
    virtual bool done() const { return false; }
};

// The longest line read, far above any game's moves on one line. A longer line, or a comment
// longer than this, makes its game skipped.
inline constexpr std::size_t max_line_bytes = std::size_t(16) << 20;

// Games are separated by their tag sections or by a result. A byte-order mark, "%" escape lines
// and ";" comments are understood; lines end at LF, CR LF or CR, and comments come with LF line
// ends. Never fails: what cannot be read is reported through problem() or skip_game() and
// passed over.
void visit(std::string_view text, Visitor& visitor);

// The same reading of a text that arrives in pieces of any size: it holds only the part of a
// line or of a comment that a piece leaves open, so its memory does not grow with the text.
class StreamReader {
public:
    explicit StreamReader(Visitor&);
    ~StreamReader();
    // False once the visitor is done(): the rest is not read.
    bool push(std::string_view bytes);
    // The end of the text.
    void finish();
    // The bytes read so far; once done(), where the reading stopped.
    std::uint64_t offset() const;
    // Where the game that began last begins.
    std::uint64_t game_offset() const;

private:
    class Parser;
    std::unique_ptr<Parser> m_parser;
    std::string m_pending; // the text the last window left
    bool m_open_line = false; // the pending text holds no line end
};

// The file read a block at a time through a StreamReader. Only a regular file is read; one that
// cannot be opened or read fails with its reason.
Result<void> visit_file(const std::filesystem::path& path, Visitor& visitor);

} // namespace pgn
