/*
 * Checks what base::read_json accepts, which types the numbers get, how deep a document may nest
 * and what a repeated key leads to. Each call gives either a value or an error with a message. The
 * refusal and nesting tests run under every listed policy, because the choice about repeated keys
 * must not loosen the rest of the syntax.
 */
#include "base/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using base::RepeatedKey;

namespace {
// nested(3) gives "[[[]]]": the depth is the number of arrays open at once.
std::string nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// A policy added to RepeatedKey needs an entry here to be covered by the refusal and nesting
// tests.
constexpr RepeatedKey all_policies[]
    = { RepeatedKey::Refused, RepeatedKey::LaterKept, RepeatedKey::LaterKeptAtTopLevel };
}

TEST(Json, ReadsOneValueWithItsExactTypes)
{
    // The count is 2^64 - 1, which fits neither a signed 64-bit integer nor a double exactly.
    // White space around the value is allowed.
    auto value = base::read_json(
        " {\"count\": 18446744073709551615, \"year\": -5, \"share\": 5.0, \"name\": \"Caf\\u00e9\","
        " \"list\": [null, true]}\n",
        RepeatedKey::Refused);
    ASSERT_TRUE(value) << value.error().text();
    EXPECT_TRUE(value->at("count").is_number_unsigned());
    EXPECT_EQ(value->at("count").get<std::uint64_t>(), 18446744073709551615u);
    EXPECT_TRUE(value->at("year").is_number_integer());
    // In nlohmann::json is_number_integer() is true for unsigned values too, so this second check
    // shows that -5 is kept as signed.
    EXPECT_FALSE(value->at("year").is_number_unsigned());
    EXPECT_TRUE(value->at("share").is_number_float()) << "a fraction stays one, even 5.0";
    EXPECT_EQ(value->at("name"), "Café");
    EXPECT_EQ(value->at("list"), nlohmann::json::parse("[null, true]"));
}

TEST(Json, RefusesWhatIsNotOneDocument)
{
    // Among these are things that lenient parsers let through: a comma before the closing bracket,
    // comments, single quotes, NaN, hexadecimal numbers, the escape \x and a raw control character
    // inside a string.
    const char* cases[] = { "", "  ", "{\"a\": 1} x", "{} {}", "[1, 2,]", "{\"a\" 1}", "'a'",
        "{\"a\": 1 /* note */}", "[1] // note", "NaN", "\"\\x41\"", "[\"\x01\"]", "0x10" };
    for (RepeatedKey policy : all_policies) {
        for (const char* text : cases) {
            SCOPED_TRACE(text);
            auto value = base::read_json(text, policy);
            ASSERT_FALSE(value);
            EXPECT_FALSE(value.error().message.empty());
        }
    }
}

TEST(Json, LimitsNesting)
{
    for (RepeatedKey policy : all_policies) {
        EXPECT_TRUE(base::read_json(nested(base::max_json_depth), policy));
        auto deep = base::read_json(nested(base::max_json_depth + 1), policy);
        ASSERT_FALSE(deep);
        EXPECT_EQ(deep.error().message, "the document is nested too deeply");
        EXPECT_FALSE(base::read_json(nested(100000), policy)) << "far too deep is no crash";
        // Objects and arrays count together.
        std::string mixed;
        // Each pair adds two levels and the loop runs once more than half the limit: a limit of 10
        // would give six pairs and 12 levels.
        for (std::size_t i = 0; i <= base::max_json_depth / 2; ++i)
            mixed += "{\"a\":[";
        EXPECT_FALSE(base::read_json(mixed, policy));
    }
}

TEST(Json, RepeatedKeyFollowsThePolicy)
{
    // The three flags say whether the text is refused under Refused, LaterKept and
    // LaterKeptAtTopLevel, in that order. The last policy forgives a repeat in the outermost
    // object only, so {"k": {"a": 1, "a": 2}} is still refused. Keys are compared within one
    // object: the same key in a sibling or an inner object is no repeat.
    struct Case {
        const char* text;
        bool refused;
        bool later_kept;
        bool later_kept_at_top;
    };
    const Case cases[] = {
        { R"({"a": 1, "b": 2})", false, false, false },
        { R"({"a": 1, "a": 2})", true, false, false },
        { R"({"k": {"a": 1, "a": 2}})", true, false, true },
        { R"([{"a": 1}, {"a": 2}])", false, false, false },
        { R"({"k": [{"a": 1, "b": {"a": 2}}]})", false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(!base::read_json(c.text, RepeatedKey::Refused), c.refused);
        EXPECT_EQ(!base::read_json(c.text, RepeatedKey::LaterKept), c.later_kept);
        EXPECT_EQ(!base::read_json(c.text, RepeatedKey::LaterKeptAtTopLevel), c.later_kept_at_top);
    }
    auto refused = base::read_json(R"({"a": 1, "a": 2})", RepeatedKey::Refused);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "the key \"a\" is given twice");

    // The later value replaces the earlier one whole, with no merging: {"x": 1} is gone and [2]
    // stands.
    auto kept = base::read_json(R"({"a": {"x": 1}, "b": 0, "a": [2]})", RepeatedKey::LaterKept);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, nlohmann::json::parse(R"({"a": [2], "b": 0})"));
    auto top = base::read_json(
        R"({"p": {"white": 1}, "p": {"white": 2}})", RepeatedKey::LaterKeptAtTopLevel);
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, nlohmann::json::parse(R"({"p": {"white": 2}})"));
}
