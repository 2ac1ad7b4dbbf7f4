// The few OpenGL calls of our own beside ImGui's backend: picture textures and reading the
// window's pixels back. All need the window's GL context to be current.
#pragma once

#include <cstdint>
#include <vector>

namespace toolkit::gl {

// A linear-filtered, edge-clamped RGBA texture; 0 when GL refuses.
unsigned upload_texture(int width, int height, const std::uint8_t* rgba);
void delete_texture(unsigned texture);

// The back buffer's pixels, top row first, opaque: GL reads bottom-up and ImGui's blending
// leaves alpha below 255 where translucent shapes were drawn.
std::vector<std::uint8_t> read_pixels(int width, int height);

}
