#include "fluent/bundle.h"

#include <gtest/gtest.h>
#include "fluent/parser.h"

namespace {

TEST(Bundle, FormatsPlainText)
{
    fluent::Bundle bundle("en-US");
    ASSERT_TRUE(bundle.add_resource(*fluent::parse_resource("hello = Hello\n")));
    auto formatted = bundle.format_message("hello");
    ASSERT_TRUE(formatted);
    EXPECT_EQ(formatted->text, "Hello");
}

}
