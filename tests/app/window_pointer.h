// What the window tests share: reading the board from a screenshot, and driving SDL's pointer
// so that a click or a drag crosses the same path as a real one (SDL, the input backend, the
// board's hit areas and the messages they send).
#pragma once

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include "model/message.h"
#include "runtime/window.h"

namespace app_test {

struct Pixels {
    const runtime::Screenshot& shot;
    bool is(int x, int y, std::uint32_t rgb, int tolerance) const
    {
        const std::uint8_t* p = &shot.rgba[std::size_t((y * shot.width + x) * 4)];
        return std::abs(p[0] - int(rgb >> 16 & 255)) <= tolerance
            && std::abs(p[1] - int(rgb >> 8 & 255)) <= tolerance
            && std::abs(p[2] - int(rgb & 255)) <= tolerance;
    }
    int count(int x0, int y0, int x1, int y1, std::uint32_t rgb, int tolerance) const
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x)
                n += is(x, y, rgb, tolerance);
        return n;
    }
};

inline constexpr std::uint32_t light_square = 0xEBF9FF, dark_square = 0x6EAED5; // the Blue theme

// Where the board lies in a picture: the box of the two square colours left of the right
// column, and the side of one square.
struct BoardBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    int square() const { return (right - left + 1) / 8; }
    // The centre of a square, White at the bottom.
    std::pair<int, int> centre(const std::string& name) const
    {
        int file = name[0] - 'a', row = '8' - name[1];
        return { left + file * square() + square() / 2, top + row * square() + square() / 2 };
    }
};

inline BoardBox find_board(const runtime::Screenshot& shot)
{
    Pixels pixels { shot };
    BoardBox box;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width - 440; ++x)
            if (pixels.is(x, y, light_square, 3) || pixels.is(x, y, dark_square, 3)) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

// The near-black pixels of a piece's outline inside a square, its border left out.
inline int ink(const runtime::Screenshot& shot, const BoardBox& board, const std::string& square)
{
    Pixels pixels { shot };
    int q = board.square();
    auto [x, y] = board.centre(square);
    return pixels.count(x - q / 2 + 4, y - q / 2 + 4, x + q / 2 - 4, y + q / 2 - 4, 0x000000, 60);
}

inline app::Task take_screenshot()
{
    return app::Task::window(runtime::window_action::TakeScreenshot {},
        [](const runtime::WindowReply& reply) -> std::optional<app::Message> {
            if (auto* picture = std::get_if<runtime::Screenshot>(&reply))
                return app::Message { app::Message::ScreenshotTaken { *picture } };
            return std::nullopt;
        });
}

// The left button pressed or released at a point of the window, through SDL's queue.
inline void push_button(SDL_Window* window, Uint32 type, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

}
