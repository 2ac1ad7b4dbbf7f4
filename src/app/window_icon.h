// The window icon embedded in the program: an ICO file with one 32 x 32 image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include "toolkit/images.h"

namespace app {
std::span<const std::uint8_t> embedded_window_icon();
// The icon as 32 x 32 RGBA pixels; none when it does not decode to that.
std::optional<toolkit::Picture> window_icon();
}
