/*
 * Feeds Fluent source text to the parser and checks what comes out of it or where it is refused.
 * Good sources go the whole way through parse_resource, a Bundle and format_message, so those
 * cases lean on the formatter as well. Broken ones go through parse, which collects errors beside
 * the entries it could read, and again through parse_resource, which gives either a resource or
 * one error text. The remaining tests look at recovery after a fault, at the parsed entries and at
 * the nesting limit.
 */
#include "fluent/parser.h"

#include <string>
#include <gtest/gtest.h>
#include "fluent/bundle.h"

namespace {

struct ValidCase {
    std::string_view source;
    std::string_view expected; // the value of message "a", formatted without isolation marks
};

// Each resource defines "a"; "n" is passed as 3 and "name" as "Ann".
const ValidCase valid_cases[] = {
    { "a = Hello, world!", "Hello, world!" },
    { "a = Hello   \n", "Hello" },
    { "a=tight", "tight" },
    { "a = one\ttwo", "one\ttwo" },
    { "a = Olá, 世界 ♞", "Olá, 世界 ♞" },
    { "a =\n    Line one\n    Line two\n", "Line one\nLine two" },
    { "a = First\n    second\n      third", "First\nsecond\n  third" },
    { "a =\n      deeper\n    shallow", "  deeper\nshallow" },
    { "a =\n\n    after a blank line", "after a blank line" },
    { "a =\n    one\n\n    two", "one\n\ntwo" },
    { "a =\n    one\n      \n    two", "one\n\ntwo" },
    { "a = trailing   \n    next", "trailing   \nnext" },
    { "a = one\r\n    two\r\n", "one\ntwo" },
    { "a = {$n ->\r\n    [3] three\r\n   *[x] y\r\n}\r\n    .t = T\r\n", "three" },
    { "a = back\\slash \\u0041 \\{\"{\"}", "back\\slash \\u0041 \\{" },
    { "a = one\n{\"two\"}", "one\ntwo" },
    { "a =\n    text\n{\"p\"}", "    text\np" },
    { "a = {\"\\\"q\\\" \\\\ \\u0041 \\U01F600\"}", "\"q\" \\ A \U0001F600" },
    { "a = {\"\\uD800\"}", "\uFFFD" },
    { "a = {\"{\"}braces{\"}\"}", "{braces}" },
    { "a = {1.50} {-3} {007}", "1.50 -3 7" },
    { "a = {   $n   }", "3" },
    { "a = {\n    $name\n}", "Ann" },
    { "a = {{\"nested\"}}", "nested" },
    { "b = B\na = x {b} y", "x B y" },
    { "b =\n    .title = Title\na = {b.title}", "Title" },
    { "-brand = Tarnwick\na = {-brand} app", "Tarnwick app" },
    { "-t = {$case ->\n    [gen] of T\n   *[nom] T\n}\na = {-t(case: \"gen\")}", "of T" },
    { "-t = T\n    .gender = feminine\na = {-t.gender ->\n    [feminine] she\n   *[other] it\n}",
        "she" },
    { "a = {$n ->\n    [one] one\n   *[other] {$n} items\n}", "3 items" },
    { "a = {$n ->\n\n  [one] one\n\n     *[other]\n        many\n        lines\n  }",
        "many\nlines" },
    { "a = {$name ->\n    *[x] {$n ->\n        [3] three\n       *[other] more\n    }\n}",
        "three" },
    { "a = {NUMBER($n, minimumFractionDigits: 2)}", "3.00" },
    { "a = {NUMBER(\n    $n,\n    minimumFractionDigits: 1,\n)}", "3.0" },
    { "a = Value\n    .title = Title\n    .alt = Alt", "Value" },
    { "# c\n## g\n### r\n#\na = v\n", "v" },
    { "a = {b}\n    more\nb = B", "B\nmore" },
    { "\xEF\xBB\xBF"
      "a = after a byte order mark",
        "after a byte order mark" },
};

// Indentation shared by the continuation lines is taken off: of the six and four spaces before
// "deeper" and "shallow", four go and two stay before "deeper". Text on the line of the '=' does
// not count towards it, but a placeable at the start of a line counts as zero, which is why "
// text" before {"p"} keeps its four spaces.
TEST(Parser, ReadsValidResources)
{
    for (const auto& [source, expected] : valid_cases) {
        SCOPED_TRACE(source);
        auto resource = fluent::parse_resource(source);
        // An ASSERT leaves the whole test, so later cases do not run after a failure. The streamed
        // error() is evaluated only when the check fails.
        ASSERT_TRUE(resource) << resource.error().message;
        // A new bundle for each case, since every resource defines "a". With isolation on, Fluent
        // wraps placeables in invisible direction marks and "x B y" would not compare equal.
        fluent::Bundle bundle("en-US", { .use_isolating = false });
        ASSERT_TRUE(bundle.add_resource(std::move(*resource)));
        auto formatted = bundle.format_message("a", { { "n", 3.0 }, { "name", "Ann" } });
        ASSERT_TRUE(formatted);
        EXPECT_EQ(formatted->text, expected);
        EXPECT_TRUE(formatted->errors.empty()) << formatted->errors.front();
    }
}

// Lines and columns count from 1. The position may lie one past the text: "a" is one character
// long and misses its '=' at column 2. For a fault of the entry as a whole, such as "a = " with no
// value, it is the start of the entry.
struct InvalidCase {
    std::string_view source;
    int line;
    int column;
    std::string_view message; // a part of the error message
};

const InvalidCase invalid_cases[] = {
    { "a", 1, 2, "expected '='" },
    { "a b = c", 1, 3, "expected '='" },
    { "a = ", 1, 1, "neither a value nor attributes" },
    { "-t = ", 1, 1, "has no value" },
    { "- = x", 1, 2, "term id" },
    { "a = {", 1, 6, "expected an expression" },
    { "a = {$x", 1, 8, "expected '}'" },
    { "a = {$}", 1, 7, "variable name" },
    { "a = b }", 1, 7, "unbalanced '}'" },
    { "a = {\"abc}", 1, 11, "unterminated string" },
    { "a = {\"\\q\"}", 1, 7, "unknown escape" },
    { "a = {\"\\u12G4\"}", 1, 7, "invalid Unicode escape" },
    { "a = {\"é\\q\"}", 1, 8, "unknown escape" }, // columns count characters, not bytes
    { "a = {1.}", 1, 8, "digit" },
    { "a = {$n ->\n    [one] x\n    [other] y\n}", 3, 14, "default" },
    { "a = {$n ->\n   *[one] x\n   *[other] y\n}", 3, 4, "only one variant" },
    { "a = {$n -> [one] x *[other] y}", 1, 12, "expected a variant" },
    { "a = {$n ->\n   *[] x\n}", 2, 6, "variant key" },
    { "a = {$n ->\n   *[x]\n}", 2, 8, "value for the variant" },
    { "a = {$n ->\n   *[x] y", 2, 10, "expected '}'" },
    { "a = {$n ->\n   *x y\n}", 2, 5, "expected '['" },
    { "a = {b ->\n   *[x] y\n}", 1, 6, "a message cannot be used as a selector" },
    { "a = {b.c ->\n   *[x] y\n}", 1, 6, "message attribute" },
    { "a = {-t ->\n   *[x] y\n}", 1, 6, "a term cannot be used as a selector" },
    { "a = {{$n} ->\n   *[x] y\n}", 1, 6, "placeable cannot be used" },
    { "a = {-t.attr}", 1, 6, "term attribute can only be used as a selector" },
    { "a = {number(1)}", 1, 6, "capitals" },
    { "a = {NUMBER(minimumFractionDigits: 1, $n)}", 1, 39, "positional" },
    { "a = {NUMBER($n, type: \"a\", type: \"b\")}", 1, 28, "given twice" },
    { "a = {NUMBER($n, minimumFractionDigits: $x)}", 1, 40, "literal" },
    { "a = {NUMBER($n, b.c: 1)}", 1, 17, "plain identifier" },
    { "a = {NUMBER($n $m)}", 1, 16, "expected ',' or ')'" },
    { "a = b\n    .title =", 2, 13, "has no value" },
    { "a = b\n    . = c", 2, 6, "attribute name" },
    { "#comment", 1, 2, "space after the '#'" },
    { "#### four", 1, 4, "at most three" },
    { "  a = b", 1, 1, "expected a message, a term or a comment" },
    { "a = one\n\ttwo", 2, 1, "expected a message, a term or a comment" },
    { "a = one\n    [two]", 2, 1, "expected a message, a term or a comment" },
    { "a = one\n    *two", 2, 1, "expected a message, a term or a comment" },
};

TEST(Parser, RefusesBrokenResourcesWithThePositionOfTheFault)
{
    for (const auto& [source, line, column, message] : invalid_cases) {
        SCOPED_TRACE(source);
        auto outcome = fluent::parse(source);
        // Exactly one error: what is left of a broken entry, such as a closing "}" on its own
        // line, must not bring a second message.
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_EQ(outcome.errors[0].line, line);
        EXPECT_EQ(outcome.errors[0].column, column);
        EXPECT_NE(outcome.errors[0].message.find(message), std::string::npos)
            << outcome.errors[0].message;
        auto resource = fluent::parse_resource(source);
        ASSERT_FALSE(resource);
        // text() is the message with the line and column in front, so the position is not lost
        // when parse_resource passes it on.
        EXPECT_EQ(resource.error().message, outcome.errors[0].text());
    }
}

TEST(Parser, ReportsEveryBrokenEntryAndKeepsReadingAfterIt)
{
    std::string_view source = "ok1 = fine\n"
                              "broken1 = {\n"
                              "ok2 = also fine\n"
                              "broken2 = }\n"
                              "    junk that belongs to it\n"
                              "\n"
                              "-broken3 =\n"
                              "ok3 = last\n";
    auto outcome = fluent::parse(source);
    ASSERT_EQ(outcome.errors.size(), 3u);
    // The open placeable reads on across the line break, so its fault lies on the next line,
    // which then starts an entry of its own.
    EXPECT_EQ(outcome.errors[0].text(), "line 3, column 5: expected '}' to close the placeable");
    EXPECT_EQ(outcome.errors[1].text(),
        "line 4, column 11: unbalanced '}' in text (write {\"}\"} for a literal brace)");
    EXPECT_EQ(outcome.errors[2].text(), "line 7, column 1: term '-broken3' has no value");
    // std::get throws if an entry is not a Message, so the loop also shows that the broken entries
    // left nothing of another kind behind. ok2 is in the list although the first error lies on its
    // line: reading starts again at the beginning of that line, not after the fault.
    std::vector<std::string> ids;
    for (const auto& entry : outcome.resource.entries)
        ids.push_back(std::get<fluent::Message>(entry).id);
    EXPECT_EQ(ids, (std::vector<std::string> { "ok1", "ok2", "ok3" }));

    // One broken entry is enough to refuse the whole resource, good messages included. The error
    // texts are joined by line breaks, with none after the last.
    auto refused = fluent::parse_resource(source);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
        outcome.errors[0].text() + "\n" + outcome.errors[1].text() + "\n"
            + outcome.errors[2].text());
}

TEST(Parser, JoinsCommentsAndAttachesThemToTheMessageBelow)
{
    auto resource = fluent::parse_resource("### Resource\n"
                                           "### notes\n"
                                           "\n"
                                           "## Group\n"
                                           "# About a\n"
                                           "# in two lines\n"
                                           "a = x\n"
                                           "\n"
                                           "# Standalone\n"
                                           "\n"
                                           "b = y\n");
    ASSERT_TRUE(resource) << resource.error().message;
    auto& entries = resource->entries;
    // Eleven lines give five entries: a change in the number of '#' ends a comment, so the group
    // line stays apart from "# About a", and that comment moves into message a and is no entry of
    // its own.
    ASSERT_EQ(entries.size(), 5u);
    auto& resource_comment = std::get<fluent::Comment>(entries[0]);
    EXPECT_EQ(resource_comment.level, fluent::CommentLevel::Resource);
    EXPECT_EQ(resource_comment.content, "Resource\nnotes");
    EXPECT_EQ(std::get<fluent::Comment>(entries[1]).level, fluent::CommentLevel::Group);
    EXPECT_EQ(std::get<fluent::Message>(entries[2]).comment, "About a\nin two lines");
    EXPECT_EQ(std::get<fluent::Comment>(entries[3]).content, "Standalone");
    // The blank line after "# Standalone" keeps it from being attached, so b has an empty comment.
    EXPECT_EQ(std::get<fluent::Message>(entries[4]).comment, "");
}

TEST(Parser, ReadsAttributesAndAMessageWithoutValue)
{
    // The blank line between the attributes does not end the message, as the next line is still
    // indented. An attribute is enough to make a message without a value valid.
    auto resource = fluent::parse_resource("login =\n"
                                           "    .placeholder = Name\n"
                                           "\n"
                                           "    .title = Log in\n");
    ASSERT_TRUE(resource) << resource.error().message;
    auto& message = std::get<fluent::Message>(resource->entries.at(0));
    EXPECT_FALSE(message.value);
    ASSERT_EQ(message.attributes.size(), 2u);
    EXPECT_EQ(message.attributes[1].id, "title");
    EXPECT_NE(message.attribute("placeholder"), nullptr);
    EXPECT_EQ(message.attribute("missing"), nullptr);
}

TEST(Parser, RefusesNestingTooDeepInsteadOfOverflowingTheStack)
{
    // Each '{' opens a placeable within the one before, as in the valid {{"nested"}}, so a parser
    // that calls itself per level would go 100000 calls deep. It has to stop at a limit and report
    // one error.
    std::string source = "a = " + std::string(100000, '{');
    auto outcome = fluent::parse(source);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].message.find("nest too deeply"), std::string::npos);
}

}
