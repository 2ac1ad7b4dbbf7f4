/*
 * Checks the choice of plural category by locale, value and number of visible fraction digits, and
 * the names the categories go by. The first test runs one table through plural_category(); the
 * second turns categories into names and back. Other is the answer where no narrower rule holds,
 * as for an unknown locale.
 */
#include "fluent/plural.h"

#include <limits>
#include <gtest/gtest.h>

namespace {

using fluent::PluralCategory;

TEST(Plural, FollowsTheRulesOfEachLocale)
{
    struct Case {
        std::string_view locale;
        double n;
        int visible_fraction_digits;
        PluralCategory expected;
    };
    // The sign does not count, so -1 is One in English. In French the whole part decides, so 1.99
    // is One; Many needs a whole number of millions, which 1500000 is not. The region matters in
    // Portuguese, where 0 is One for pt-BR and Other for pt-PT.
    const Case cases[] = {
        { "en-US", 1, 0, PluralCategory::One },
        { "en-US", 1, 1, PluralCategory::Other }, // "1.0"
        { "en-US", 0, 0, PluralCategory::Other },
        { "en-US", -1, 0, PluralCategory::One },
        { "en-US", 1.5, 0, PluralCategory::Other },
        { "EN_gb", 1, 0, PluralCategory::One },
        { "nl", 1, 0, PluralCategory::One },
        { "nl", 2, 0, PluralCategory::Other },
        { "es", 1, 1, PluralCategory::One }, // n = 1 holds for "1.0"
        { "es", 1.5, 0, PluralCategory::Other },
        { "es", 2000000, 0, PluralCategory::Many },
        { "es", 1000000, 1, PluralCategory::Other }, // "1000000.0"
        { "es", 0, 0, PluralCategory::Other },
        { "fr", 0, 0, PluralCategory::One },
        { "fr", 1.99, 0, PluralCategory::One },
        { "fr", 2, 0, PluralCategory::Other },
        { "fr", 1e12, 0, PluralCategory::Many },
        { "fr", 1500000, 0, PluralCategory::Other },
        { "pt-BR", 0, 0, PluralCategory::One },
        { "pt-BR", 1, 2, PluralCategory::One },
        { "pt-BR", 1000000, 0, PluralCategory::Many },
        { "pt-PT", 0, 0, PluralCategory::Other },
        { "pt-PT", 1, 0, PluralCategory::One },
        { "cn", 1, 0, PluralCategory::Other },
        { "zh", 1, 0, PluralCategory::Other },
        { "xx", 1, 0, PluralCategory::Other },
        { "en-US", std::numeric_limits<double>::quiet_NaN(), 0, PluralCategory::Other },
        { "fr", std::numeric_limits<double>::infinity(), 0, PluralCategory::Other },
    };
    for (const auto& [locale, n, digits, expected] : cases) {
        SCOPED_TRACE(testing::Message() << locale << " " << n << " v=" << digits);
        EXPECT_EQ(fluent::plural_category(locale, n, digits), expected);
    }
}

TEST(Plural, NamesRoundTrip)
{
    for (auto category : { PluralCategory::Zero, PluralCategory::One, PluralCategory::Two,
             PluralCategory::Few, PluralCategory::Many, PluralCategory::Other }) {
        // An unknown name gives an empty result, which equals no category, so a name that does not
        // lead back fails here.
        EXPECT_EQ(
            fluent::plural_category_from_name(fluent::plural_category_name(category)), category);
    }
    EXPECT_FALSE(fluent::plural_category_from_name("several"));
}

}
