#include "fluent/bundle.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include "fluent/parser.h"

namespace {

// The Unicode characters First Strong Isolate and Pop Directional Isolate. They are invisible, so
// they are named here to make the expected strings legible.
const std::string fsi = "\u2068";
const std::string pdi = "\u2069";

// Failures to parse or add the source are recorded, but the bundle is returned all the same,
// without that resource. A later check on a message then fails as well, so the first failure
// reported is the one to read.
fluent::Bundle make_bundle(
    std::string_view source, std::string locale = "en-US", fluent::Options options = {})
{
    fluent::Bundle bundle(std::move(locale), options);
    auto resource = fluent::parse_resource(source);
    EXPECT_TRUE(resource) << resource.error().message;
    if (resource) {
        auto added = bundle.add_resource(std::move(*resource));
        EXPECT_TRUE(added) << added.error().message;
    }
    return bundle;
}

// Stands for the case where the message must exist and have a value. If not, the failure is
// recorded and an empty result returned, so callers can read its fields without a check. Errors
// inside the pattern do not count as a failure here; tests that care must look at `errors`.
fluent::Bundle::Formatted format(
    const fluent::Bundle& bundle, std::string_view id, const fluent::Arguments& arguments = {})
{
    auto formatted = bundle.format_message(id, arguments);
    EXPECT_TRUE(formatted) << id;
    return formatted.value_or(fluent::Bundle::Formatted {});
}

// Shared by several tests. It holds a term with an attribute, messages that refer to it or to
// variables, a selector on the term's attribute, and a message that has an attribute but no value.
const std::string_view shop = "-brand = Tarnwick\n"
                              "    .gender = feminine\n"
                              "plain = Settings saved.\n"
                              "name = Ann\n"
                              "greeting = Hello, {name}!\n"
                              "about = About {-brand}\n"
                              "alone = {-brand}\n"
                              "score = {$player} has {$points} points\n"
                              "pronoun = {-brand.gender ->\n"
                              "    [feminine] she\n"
                              "   *[other] it\n"
                              "}\n"
                              "login =\n"
                              "    .title = Log in\n";

TEST(Bundle, ReturnsPlainTextAsItIs)
{
    auto bundle = make_bundle(shop);
    auto formatted = format(bundle, "plain");
    EXPECT_EQ(formatted.text, "Settings saved.");
    EXPECT_TRUE(formatted.errors.empty());
}

TEST(Bundle, WrapsPlaceablesInIsolationMarks)
{
    auto bundle = make_bundle(shop);
    EXPECT_EQ(format(bundle, "greeting").text, "Hello, " + fsi + "Ann" + pdi + "!");
    EXPECT_EQ(format(bundle, "about").text, "About " + fsi + "Tarnwick" + pdi);
    // The number 12.0 comes out as 12, with no trailing fraction, and is isolated just like the
    // text argument.
    EXPECT_EQ(format(bundle, "score", { { "player", "Bo" }, { "points", 12.0 } }).text,
        fsi + "Bo" + pdi + " has " + fsi + "12" + pdi + " points");
    // A pattern that is one placeable has nothing around it to keep apart.
    EXPECT_EQ(format(bundle, "alone").text, "Tarnwick");

    auto plain = make_bundle(shop, "en-US", { .use_isolating = false });
    EXPECT_EQ(format(plain, "greeting").text, "Hello, Ann!");
}

TEST(Bundle, UsesTermAttributesAsSelectorsAndKeepsTermsOutOfReach)
{
    auto bundle = make_bundle(shop);
    // The attribute gender of the term is "feminine", which picks that variant and not the default
    // "it".
    EXPECT_EQ(format(bundle, "pronoun").text, "she");
    EXPECT_FALSE(bundle.has_message("-brand"));
    EXPECT_FALSE(bundle.has_message("brand"));
    EXPECT_FALSE(bundle.format_message("-brand"));
    // The lookup takes the name without its leading hyphen, and this is the one way shown to reach
    // a term directly.
    ASSERT_NE(bundle.get_term("brand"), nullptr);
}

TEST(Bundle, GivesAMessageWithOnlyAttributesNoValue)
{
    auto bundle = make_bundle(shop);
    EXPECT_TRUE(bundle.has_message("login"));
    // No result here does not mean that the id is unknown, so a caller who must tell the two apart
    // needs has_message.
    EXPECT_FALSE(bundle.format_message("login"));
    auto title = bundle.format_attribute("login", "title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "Log in");
    EXPECT_FALSE(bundle.format_attribute("login", "missing"));
    EXPECT_FALSE(bundle.format_message("nothing-here"));
}

TEST(Bundle, ShowsWhatIsMissingAndStillFormats)
{
    struct Case {
        std::string_view source;
        std::string_view expected;
        std::string_view error;
    };
    const Case cases[] = {
        { "a = x {missing-msg} y", "x {missing-msg} y", "unknown message missing-msg" },
        { "a = x {-missing-term} y", "x {-missing-term} y", "unknown term -missing-term" },
        { "a = x {$missing} y", "x {$missing} y", "unknown variable $missing" },
        { "a = x {b.missing} y\nb = B", "x {b.missing} y", "unknown attribute b.missing" },
        { "a = x {b} y\nb =\n    .t = T", "x {b} y", "message b has no value" },
        { "a = x {FOO()} y", "x {FOO()} y", "unknown function FOO()" },
        { "a = x {NUMBER(\"1\")} y", "x {NUMBER()} y", "NUMBER() takes a number, not text" },
        { "a = {$missing ->\n    [x] X\n   *[y] Y\n}", "Y", "unknown variable $missing" },
        // A term sees its own arguments only, not the caller's.
        { "-t = {$n}\na = {-t}", "{$n}", "unknown variable $n" },
    };
    for (const auto& [source, expected, error] : cases) {
        SCOPED_TRACE(source);
        auto bundle = make_bundle(source, "en-US", { .use_isolating = false });
        // Every case gets n = 1, though it matters for the term alone: the caller has a value for
        // $n, and the term must still report it as unknown.
        auto formatted = format(bundle, "a", { { "n", 1.0 } });
        EXPECT_EQ(formatted.text, expected);
        // Exactly one error is expected, so a fault that is reported again at an outer level would
        // fail here.
        ASSERT_EQ(formatted.errors.size(), 1u);
        EXPECT_EQ(formatted.errors[0], error);
    }
}

TEST(Bundle, ReportsCyclicReferencesInsteadOfRecursingForever)
{
    auto bundle = make_bundle("self = x {self}\n"
                              "ping = ping {pong}\n"
                              "pong = pong {ping}\n"
                              "attr = {attr.t}\n"
                              "    .t = t {attr}\n"
                              "-term = {-term}\n"
                              "uses-term = {-term}\n",
        "en-US", { .use_isolating = false });
    struct Case {
        std::string_view id;
        std::string_view expected;
    };
    for (auto [id, expected] : { Case { "self", "x {self}" }, Case { "ping", "ping pong {ping}" },
             Case { "attr", "t {attr}" }, Case { "uses-term", "{-term}" } }) {
        SCOPED_TRACE(id);
        auto formatted = format(bundle, id);
        EXPECT_EQ(formatted.text, expected);
        ASSERT_EQ(formatted.errors.size(), 1u);
        EXPECT_NE(formatted.errors[0].find("cyclic reference"), std::string::npos);
    }
}

TEST(Bundle, StopsExpandingAfterAHundredPlaceables)
{
    // Each level doubles the text: unchecked, twenty levels would give a million copies.
    std::string source = "m0 = x\n";
    for (int level = 1; level <= 20; ++level)
        source += fmt::format("m{} = {{m{}}}{{m{}}}\n", level, level - 1, level - 1);
    auto bundle = make_bundle(source);
    auto formatted = format(bundle, "m20");
    // The bound is deliberately loose: it tells a halted expansion from a full one without fixing
    // the exact text left behind.
    EXPECT_LT(formatted.text.size(), 1000u);
    // Stopping is reported once, not once for each placeable left unexpanded.
    ASSERT_EQ(formatted.errors.size(), 1u);
    EXPECT_NE(formatted.errors[0].find("too many placeables"), std::string::npos);
}

TEST(Bundle, RefusesAResourceThatDefinesAnIdTwice)
{
    fluent::Bundle bundle("en-US");
    // Terms and messages have separate names, so "t" does not clash with "-t" and is missing from
    // the expected message.
    auto twice = fluent::parse_resource("a = 1\nb = 2\na = 3\n-t = x\n-t = y\nt = z\n");
    ASSERT_TRUE(twice);
    auto added = bundle.add_resource(std::move(*twice));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message, "defined more than once: a, -t");
    // Nothing of a refused resource is kept.
    EXPECT_FALSE(bundle.has_message("b"));

    ASSERT_TRUE(
        bundle.add_resource(*fluent::parse_resource("a = 1\n-a = term of the same name\n")));
    // This time the clash is with a resource added earlier. The new id c is refused along with a,
    // and the first value of a stays in place.
    EXPECT_FALSE(bundle.add_resource(*fluent::parse_resource("c = 3\na = again\n")));
    EXPECT_FALSE(bundle.has_message("c"));
    EXPECT_EQ(format(bundle, "a").text, "1");
}

// The text of each variant is its own key, so the output tells directly which plural category was
// chosen.
const std::string_view counted = "items = {$n ->\n"
                                 "    [one] one\n"
                                 "    [two] two\n"
                                 "    [few] few\n"
                                 "    [many] many\n"
                                 "   *[other] other\n"
                                 "}\n";

TEST(Bundle, SelectsThePluralVariantOfEachLocale)
{
    struct Case {
        std::string_view locale;
        double n;
        std::string_view expected;
    };
    // The same number can fall into different categories: 0 is "other" in English but "one" in
    // French, and so is 1.5. In Spanish, French and Brazilian Portuguese a whole million is
    // "many", while 1000001 in Spanish is "other" again.
    const Case cases[] = {
        { "en-US", 0, "other" },
        { "en-US", 1, "one" },
        { "en-US", 2, "other" },
        { "en-US", 1.5, "other" },
        { "nl", 0, "other" },
        { "nl", 1, "one" },
        { "nl", 1000000, "other" },
        { "es", 0, "other" },
        { "es", 1, "one" },
        { "es", 1000000, "many" },
        { "es", 3000000, "many" },
        { "es", 1000001, "other" },
        { "fr", 0, "one" },
        { "fr", 1, "one" },
        { "fr", 1.5, "one" },
        { "fr", 2, "other" },
        { "fr", 1000000, "many" },
        { "pt-BR", 0, "one" },
        { "pt-BR", 1, "one" },
        { "pt-BR", 2, "other" },
        { "pt-BR", 1000000, "many" },
        { "cn", 0, "other" },
        { "cn", 1, "other" },
        { "cn", 1000000, "other" },
    };
    for (const auto& [locale, n, expected] : cases) {
        SCOPED_TRACE(fmt::format("{} {}", locale, n));
        // The locale is given when a bundle is constructed, so each case needs a bundle of its
        // own.
        auto bundle = make_bundle(counted, std::string(locale));
        EXPECT_EQ(format(bundle, "items", { { "n", n } }).text, expected);
    }
}

TEST(Bundle, PrefersAnExactNumberToThePluralCategory)
{
    auto bundle = make_bundle("a = {$n ->\n"
                              "    [one] some one\n"
                              "    [1] exactly one\n"
                              "    [0.5] a half\n"
                              "   *[other] many\n"
                              "}\n"
                              "b = {$n ->\n"
                              "    [x] text x\n"
                              "   *[other] other\n"
                              "}\n");
    // In English the number 1 fits both [one] and [1], and [one] comes first in the source. The
    // exact key must win by its kind, not by its place in the list.
    EXPECT_EQ(format(bundle, "a", { { "n", 1.0 } }).text, "exactly one");
    EXPECT_EQ(format(bundle, "a", { { "n", 0.5 } }).text, "a half");
    EXPECT_EQ(format(bundle, "a", { { "n", 7.0 } }).text, "many");
    // A text selector matches names, never numbers.
    EXPECT_EQ(format(bundle, "a", { { "n", "1" } }).text, "many");
    // Text selects a variant when it equals the key, and no plural category is involved.
    EXPECT_EQ(format(bundle, "b", { { "n", "x" } }).text, "text x");
}

TEST(Bundle, FormatsNumbersWithTheDigitsAsked)
{
    auto bundle
        = make_bundle("plain = {$n}\n"
                      "two = {NUMBER($n, minimumFractionDigits: 2)}\n"
                      "one = {NUMBER($n, maximumFractionDigits: 1)}\n"
                      "none = {NUMBER($n, maximumFractionDigits: 0)}\n"
                      "both = {NUMBER($n, minimumFractionDigits: 1, maximumFractionDigits: 2)}\n"
                      "shown = {NUMBER($n, minimumFractionDigits: 1) ->\n"
                      "    [one] one\n"
                      "   *[other] other\n"
                      "}\n"
                      "place = {NUMBER($n, type: \"ordinal\") ->\n"
                      "    [one] {$n}st\n"
                      "    [two] {$n}nd\n"
                      "    [few] {$n}rd\n"
                      "   *[other] {$n}th\n"
                      "}\n",
            "en-US", { .use_isolating = false });
    struct Case {
        std::string_view id;
        double n;
        std::string_view expected;
    };
    // Without options the fraction is rounded and trailing zeros dropped: 0.1 + 0.2 is slightly
    // more than 0.3 as a double, yet prints as 0.3. A minimum pads (3 gives 3.00) but still allows
    // a third digit (1.23456 gives 1.235). Rounding -0.2 to no digits gives 0, without a minus
    // sign. Ordinals go by more than the last digit: 13 takes "th" where 103 takes "rd".
    const Case cases[] = {
        { "plain", 3, "3" },
        { "plain", 1.5, "1.5" },
        { "plain", 0.1 + 0.2, "0.3" },
        { "plain", -2.25, "-2.25" },
        { "plain", 1234567, "1234567" },
        { "two", 3, "3.00" },
        { "two", 2.5, "2.50" },
        { "two", 1.23456, "1.235" },
        { "one", 2.46, "2.5" },
        { "one", 2, "2" },
        { "none", 2.6, "3" },
        { "none", -0.2, "0" },
        { "both", 2, "2.0" },
        { "both", 2.456, "2.46" },
        // "1.0" is not the singular in English.
        { "shown", 1, "other" },
        { "place", 1, "1st" },
        { "place", 22, "22nd" },
        { "place", 13, "13th" },
        { "place", 103, "103rd" },
    };
    for (const auto& [id, n, expected] : cases) {
        SCOPED_TRACE(fmt::format("{} {}", id, n));
        auto formatted = format(bundle, id, { { "n", n } });
        EXPECT_EQ(formatted.text, expected);
        EXPECT_TRUE(formatted.errors.empty());
    }
}

}
