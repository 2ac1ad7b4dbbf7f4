/*
 * Walks PGN text and compares the calls made on a visitor with an expected string. Trace turns
 * each call into a short piece of text; trace() feeds it through pgn::visit() and
 * trace_in_pieces() through a StreamReader, and the two must give the same string for the same
 * input. Expected values are written by hand, or are the trace of the whole text where pieces or
 * line ends are compared. In the notation, the number after @ is the line a game starts on, an
 * apostrophe marks a move inside a variation, and !...! encloses a reported problem.
 */
#include <random>
#include <string>
#include <string_view>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include "pgn/visitor.h"

namespace {

// Writes every call as a short text, so that a whole walk compares as one string.
class Trace final : public pgn::Visitor {
public:
    // Grows with each call and is also where done() looks for finished games, so the mark
    // end_game() writes and the one count_games() searches for must stay the same.
    std::string text;

    void begin_game(int line) override { text += fmt::format("<game@{}>", line); }
    void tag(std::string_view name, std::string_view value) override
    {
        text += fmt::format("[{}={}]", name, value);
    }
    void move(std::string_view san, int depth) override
    {
        // One apostrophe whatever the depth; the variation calls write the depth itself, as in (1
        // c3' (2 Nf6' 2).
        text += fmt::format(" {}{}", san, depth ? "'" : "");
    }
    // Doubled braces are fmt's escape for a literal brace, so the comment c comes out as {c}.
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
    void skip_game(const Error& error) override
    {
        // Ends in </skipped> rather than </game>, so a skipped game does not count towards
        // stop_after.
        text += fmt::format(" !{}: {}!</skipped>", error.where, error.message);
    }
    bool done() const override
    {
        return stop_after != 0 && text.find("</game>") != std::string::npos
            && count_games() >= stop_after;
    }

    std::size_t stop_after = 0; // games; 0: never stops

private:
    std::size_t count_games() const
    {
        std::size_t count = 0;
        for (std::size_t at = text.find("</game>"); at != std::string::npos;
             at = text.find("</game>", at + 1))
            ++count;
        return count;
    }
};

std::string trace(std::string_view pgn_text)
{
    Trace trace;
    pgn::visit(pgn_text, trace);
    return trace.text;
}

// The same walk with the text handed over `step` bytes at a time.
std::string trace_in_pieces(std::string_view pgn_text, std::size_t step)
{
    Trace trace;
    pgn::StreamReader reader(trace);
    // A step of 0 would never advance. substr() shortens the last piece to what is left of the
    // text.
    for (std::size_t at = 0; at < pgn_text.size(); at += step)
        reader.push(pgn_text.substr(at, step));
    // Tells the reader that no more text follows, so that a game without a result at the end of
    // the text is still closed.
    reader.finish();
    return trace.text;
}

// Replaces each '\n' and copies other characters, a '\r' included, so the input should have plain
// '\n' line ends.
std::string with_line_ends(std::string_view text, std::string_view line_end)
{
    std::string result;
    for (char c : text)
        result += c == '\n' ? std::string(line_end) : std::string(1, c);
    return result;
}

const std::string many_constructs = "\xEF\xBB\xBF% escape\n[Event \"a\"]\n[White \"b\"]\n\n"
                                    "1. e4 {a comment\non two lines} e5 ; to the end\n"
                                    "2. Nf3 (2. c3 {c} d5\n(2... Nf6)) Nc6 $1 3. Bb5!? *\n\n"
                                    "{before} [Event \"b\"]\n1. d4 { open\n";

TEST(Visitor, WalksTheConstructsOfTheMovetext)
{
    struct Case {
        std::string_view text;
        std::string_view trace;
    };
    // The fault cases also fix where problem() comes among the other calls. In (1... c5 * the star
    // neither ends the game nor gives a result, and the open variation gets no end_variation(). An
    // unclosed comment swallows the [Event "z"] line below it, so no second game starts. Two bad
    // bytes in one game give one report, though each is replaced by U+FFFD, while the two bytes of
    // a valid character are named together.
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

TEST(Visitor, ReadsLfCrLfAndCrLineEndsAlikeWithLfInComments)
{
    const std::string expected = trace(many_constructs);
    EXPECT_NE(expected.find("<game@10>"), std::string::npos) << expected; // lines are counted
    EXPECT_NE(expected.find("{a comment\non two lines}"), std::string::npos) << expected;
    // CR LF has to count as one line end, or the second game would get a higher number.
    for (std::string_view line_end : { "\r\n", "\r" }) {
        SCOPED_TRACE(line_end == "\r" ? "CR" : "CR LF");
        EXPECT_EQ(trace(with_line_ends(many_constructs, line_end)), expected);
    }
}

TEST(Visitor, ReadsAResultGluedToTheMoveAndCastlingInSmallLetters)
{
    EXPECT_EQ(trace("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#1-0"),
        "<game@1> e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7# =1-0</game>");
    EXPECT_EQ(trace("1. d4 d5 2. Kd2 Kd7 3. Ke1 Ke8 4. h4 1/2-1/2 1. e4 e50-1"),
        "<game@1> d4 d5 Kd2 Kd7 Ke1 Ke8 h4 =1/2-1/2</game><game@1> e4 e5 =0-1</game>");
    EXPECT_EQ(trace("8. o-o o-o-o+ 9. O-O *"), "<game@1> O-O O-O-O+ O-O =*</game>");
    // Zeros stay as written, unlike the small o above. 21-0 must come out whole: cutting 1-0 off
    // its end would leave a bare 2 and end the game before the star.
    EXPECT_EQ(trace("1. 0-0 0-0-0 21-0 *"), "<game@1> 0-0 0-0-0 21-0 =*</game>");
}

TEST(StreamReader, WalksTextHandedOverInPiecesOfAnySizeAsTheWholeText)
{
    for (std::string_view line_end : { "\n", "\r\n", "\r" }) {
        std::string text = with_line_ends(many_constructs, line_end);
        // Taken from the text with the same line ends, so that a difference can come from the
        // cutting alone.
        const std::string whole = trace(text);
        // Step 1 parts CR from LF and splits the byte-order mark; even 64 cuts this text more than
        // once.
        for (std::size_t step : { 1u, 2u, 3u, 5u, 64u }) {
            SCOPED_TRACE(step);
            EXPECT_EQ(trace_in_pieces(text, step), whole);
        }
    }
}

TEST(StreamReader, WalksRandomTextInPiecesAsTheWholeText)
{
    // The characters that open, close and end constructs, so that pieces end inside each.
    const std::string_view alphabet = "{}()[]\"\\\r\n\n ;%$!?.*e4Nf3O-1/2x#\xC3\xA9";
    // The fixed seed gives the same texts on each run, so the round and step in a failure message
    // are enough to repeat it.
    std::mt19937_64 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Bytes are drawn singly, so the two halves of the UTF-8 character also turn up alone as
        // invalid text.
        for (int i = 0; i < 400; ++i)
            text += alphabet[random() % alphabet.size()];
        const std::string whole = trace(text);
        for (std::size_t step : { 1u, 3u, 17u }) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", step " << step);
            ASSERT_EQ(trace_in_pieces(text, step), whole);
        }
    }
}

TEST(StreamReader, SkipsTheGameOfALineOrCommentTooLongAndGoesOn)
{
    const std::string too_long(pgn::max_line_bytes + 1, 'x');
    std::string many_lines;
    while (many_lines.size() <= pgn::max_line_bytes)
        many_lines += std::string(999, 'y') + "\n";
    struct Case {
        const char* name;
        std::string text;
        std::string trace;
    };
    const Case cases[] = {
        { "a movetext line",
            "1. e4 *\n[Event \"b\"]\n1. d4 " + too_long + "\n2. c4 *\n[Event \"c\"]\n1. c4 *",
            "<game@1> e4 =*</game><game@2>[Event=b] !line 3: line 3 is longer than 16 MiB: the "
            "game is skipped!</skipped><game@5>[Event=c] c4 =*</game>" },
        { "a tag line",
            "[Event \"" + too_long + "\"]\r[Site \"s\"]\r\r1. e4 *\r[Event \"c\"]\r1. c4 *",
            "<game@1> !line 1: line 1 is longer than 16 MiB: the game is skipped!</skipped>"
            "<game@5>[Event=c] c4 =*</game>" },
        { "a comment", "1. e4 {" + many_lines + "}\n[Event \"c\"]\n1. c4 *",
            "<game@1> e4 !line 16779: the comment opened on line 1 is longer than 16 MiB: the game "
            "is "
            "skipped!</skipped><game@16780>[Event=c] c4 =*</game>" },
        { "no line end at all", "1. e4 * " + too_long + " 1. d4 *",
            "<game@1> !line 1: line 1 is longer than 16 MiB: the game is skipped!</skipped>" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(trace(test.text), test.trace);
        // Pieces of 64 KiB spread the long line over many push() calls. The last case shows that
        // its moves must not be passed on early: e4 is missing from the trace.
        EXPECT_EQ(trace_in_pieces(test.text, 1 << 16), test.trace);
    }
}

TEST(StreamReader, StopsWhereTheVisitorIsDone)
{
    Trace trace;
    trace.stop_after = 2;
    pgn::StreamReader reader(trace);
    std::string text = "1. e4 *\n1. d4 *\n1. c4 *\n";
    // push() answers false once done() is true, and the finish() below must then add nothing.
    EXPECT_FALSE(reader.push(text));
    reader.finish();
    EXPECT_EQ(trace.text, "<game@1> e4 =*</game><game@2> d4 =*</game>");
    // The offset is 15, right behind the second star and before its line end, so the third game is
    // still unread.
    EXPECT_EQ(reader.offset(), text.find("\n1. c4"));
}

TEST(Visitor, NeverReadsPastTheEndOfTruncatedText)
{
    const std::string whole
        = "[Event \"a\\\"b\"]\n1. e4 {c} (1. d4 $1) e5!? 2. Nf3 ; x\n% y\n1-0\n";
    // Cuts the text after each byte in turn, from empty to whole, and so inside the escaped quote,
    // the comment, the variation and the result. The traces are not compared; a crash or a
    // sanitizer report is what fails the test.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        std::string truncated
            = whole.substr(0, length); // an exact-size heap copy lets ASan see overruns
        trace(truncated);
    }
}

} // namespace
