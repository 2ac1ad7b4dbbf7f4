/*
 * Holds an ICO file as bytes inside the program and decodes it on each call, giving a picture only
 * when its size is the expected one.
 */
#include "app/window_icon.h"

namespace app {
namespace {
    // Drawn by tools/make_window_icon.py.
    constexpr std::uint8_t icon_bytes[] = {
#include "app/window_icon.inc"
    };
    constexpr int icon_side = 32;
}

std::span<const std::uint8_t> embedded_window_icon()
{
    return icon_bytes;
}

std::optional<toolkit::Picture> window_icon()
{
    auto picture = toolkit::decode_image(embedded_window_icon());
    // For 32 x 32 pixels the buffer must hold 4096 bytes.
    if (!picture || picture->width != icon_side || picture->height != icon_side
        || picture->rgba.size() != std::size_t(icon_side * icon_side * 4))
        return std::nullopt;
    return std::move(*picture);
}
}
