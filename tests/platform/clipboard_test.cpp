#include "platform/clipboard.h"

#include <cstdlib>
#include <SDL.h>
#include <gtest/gtest.h>

TEST(Clipboard, KeepsUtf8Text)
{
    // The clipboard needs SDL's video subsystem; without a display the offscreen driver serves.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string text = "8/8/8/8/8/8/8/K6k w - - 0 1 — Jürgen ♞ 象棋";
    ASSERT_TRUE(platform::set_clipboard_text(text));
    EXPECT_EQ(platform::clipboard_text(), text);
    SDL_Quit();
}
