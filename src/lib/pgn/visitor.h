// A PGN tokenizer that walks a text of many games and hands what it finds to a visitor.
#pragma once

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
};

// Games are separated by their tag sections or by a result. A byte-order mark, CRLF line ends,
// "%" escape lines and ";" comments are understood. Never fails: what cannot be read is reported
// through problem() and skipped.
void visit(std::string_view text, Visitor& visitor);

} // namespace pgn
