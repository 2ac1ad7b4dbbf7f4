#include "fluent/parser.h"

#include <gtest/gtest.h>
#include "fluent/bundle.h"

namespace {

TEST(Parser, ReadsASimpleMessage)
{
    auto resource = fluent::parse_resource("hello = Hello, world!\n");
    ASSERT_TRUE(resource) << resource.error().message;
    ASSERT_EQ(resource->entries.size(), 1u);
    auto& message = std::get<fluent::Message>(resource->entries[0]);
    EXPECT_EQ(message.id, "hello");
    ASSERT_TRUE(message.value);
    EXPECT_EQ(std::get<fluent::TextElement>(message.value->elements[0]).value, "Hello, world!");
}

}
