#include "fluent/plural.h"

#include <gtest/gtest.h>

namespace {

TEST(Plural, EnglishOne)
{
    EXPECT_EQ(fluent::plural_category("en-US", 1), fluent::PluralCategory::One);
}

}
