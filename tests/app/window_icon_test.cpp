#include "app/window_icon.h"

#include <gtest/gtest.h>

namespace {
TEST(WindowIcon, EmbeddedIconDecodesTo32By32Pixels)
{
    EXPECT_EQ(app::embedded_window_icon().size(), 4286u);
    auto icon = app::window_icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    ASSERT_EQ(icon->rgba.size(), 4096u);
    // The top-left corner is the opaque frame; the first light square sits inside it.
    EXPECT_EQ(icon->rgba[3], 255);
    EXPECT_EQ(icon->rgba[(1 * 32 + 1) * 4 + 0], 0xEB);
}
}
