#include <string>
#include <string_view>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include "pgn/visitor.h"

namespace {

// Writes every call as a short text, so that a whole walk compares as one string.
class Trace final : public pgn::Visitor {
public:
    std::string text;

    void begin_game(int line) override { text += fmt::format("<game@{}>", line); }
    void tag(std::string_view name, std::string_view value) override
    {
        text += fmt::format("[{}={}]", name, value);
    }
    void move(std::string_view san, int depth) override
    {
        text += fmt::format(" {}{}", san, depth ? "'" : "");
    }
    void comment(std::string_view text_, int) override { text += fmt::format(" {{{}}}", text_); }
    void nag(int number, int) override { text += fmt::format(" ${}", number); }
    void begin_variation(int depth) override { text += fmt::format(" ({}", depth); }
    void end_variation(int depth) override { text += fmt::format(" {})", depth); }
    void result(std::string_view result) override { text += fmt::format(" ={}", result); }
    void problem(const Error& error) override
    {
        text += fmt::format(" !{}: {}!", error.where, error.message);
    }
    void end_game() override { text += "</game>"; }
};

std::string trace(std::string_view pgn_text)
{
    Trace trace;
    pgn::visit(pgn_text, trace);
    return trace.text;
}

TEST(Visitor, WalksTheConstructsOfTheMovetext)
{
    struct Case {
        std::string_view text;
        std::string_view trace;
    };
    const Case cases[] = {
        { "", "" },
        { "\xEF\xBB\xBF[Event \"x\"]\r\n\r\n1. e4 e5 *\r\n", "<game@1>[Event=x] e4 e5 =*</game>" },
        { "[A \"q\\\"uote\\\\\"]", "<game@1>[A=q\"uote\\]</game>" },
        { "1.e4 c5 2.Nf3 (2.c3 d5 (2...Nf6) 3.exd5) 2...d6 1-0",
            "<game@1> e4 c5 Nf3 (1 c3' d5' (2 Nf6' 2) exd5' 1) d6 =1-0</game>" },
        { "1. e4! e5?! 2. Nf3!! $14 Nc6?? 3. Bb5!? a6? 1/2-1/2",
            "<game@1> e4 $1 e5 $6 Nf3 $3 $14 Nc6 $4 Bb5 $5 a6 $2 =1/2-1/2</game>" },
        { "1. e4 {a {b ; x\nline} e5 ; rest of line\n2. Nf3 *",
            "<game@1> e4 {a {b ; x\nline} e5 { rest of line} Nf3 =*</game>" },
        { "%escape line\n1. 0-0 O-O-O exd6 e.p. e8=Q+ 0-1",
            "<game@2> 0-0 O-O-O exd6 e8=Q+ =0-1</game>" },
        { "1. e4 *\n\n1. d4 1-0\n", "<game@1> e4 =*</game><game@3> d4 =1-0</game>" },
        { "{file notes}\n[Event \"e\"]\n1. c4 *", "<game@1> {file notes}[Event=e] c4 =*</game>" },
        // Faults are reported in their game and the walk goes on.
        { "1. e4 ) e5 (1... c5 * 2. Nf3",
            "<game@1> e4 !line 1: a ')' closes no variation! e5 (1 c5' Nf3' !line 1: 1 "
            "variation(s) not closed at the end of the game!</game>" },
        { "1. e4 (1. d4\n[Event \"y\"]",
            "<game@1> e4 (1 d4' !line 2: 1 variation(s) not closed at the end of the "
            "game!</game><game@2>[Event=y]</game>" },
        { "1. e4 { open\n\n[Event \"z\"]",
            "<game@1> e4 !line 3: the comment opened on line 1 is not closed! { open\n\n[Event "
            "\"z\"]}</game>" },
        { "[Event \"no end]\n[Site x]\n[Round \"1\"\n1. e4 *",
            "<game@1> !line 1: the value of tag Event has no closing quote! !line 2: a tag needs a "
            "name and a quoted "
            "value! !line 3: expected ']' after the value of tag Round! e4 =*</game>" },
        { "[White \"M\xFCller\"]\n1. e4 {caf\xE9} *\n[White \"ok\"]",
            "<game@1> !line 1: bytes that are not UTF-8 were replaced![White=M\xEF\xBF\xBDller] e4 "
            "{caf\xEF\xBF\xBD} "
            "=*</game><game@3>[White=ok]</game>" },
        { "1. e4 \xC3\xA9 @ $999 e5 *",
            "<game@1> e4 !line 1: unexpected character '\xC3\xA9' in the moves! !line 1: "
            "unexpected character '@' in "
            "the moves! !line 1: a '$' is not followed by a glyph number from 0 to 255! e5 "
            "=*</game>" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(trace(test.text), test.trace);
    }
}

TEST(Visitor, NeverReadsPastTheEndOfTruncatedText)
{
    const std::string whole
        = "[Event \"a\\\"b\"]\n1. e4 {c} (1. d4 $1) e5!? 2. Nf3 ; x\n% y\n1-0\n";
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        std::string truncated
            = whole.substr(0, length); // an exact-size heap copy lets ASan see overruns
        trace(truncated);
    }
}

} // namespace
