/*
 * Makes GL textures from RGBA pixels and reads the back buffer into memory as an opaque picture. A
 * name from upload_texture() belongs to the caller until it goes to delete_texture(), and 0 stands
 * for "no texture" in both.
 */
#include "toolkit/gl_texture.h"

#include <algorithm>
#include <cstring>

#include <SDL_opengl.h>

namespace toolkit::gl {

unsigned upload_texture(int width, int height, const std::uint8_t* rgba)
{
    if (width <= 0 || height <= 0)
        return 0;
    // The binding found here is put back at the end, so that drawing code which has its own
    // texture bound carries on undisturbed.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The rows are tightly packed. A row length left over from another upload would make GL step
    // through them wrongly and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
}

void delete_texture(unsigned texture)
{
    GLuint name = texture;
    if (name != 0)
        glDeleteTextures(1, &name);
}

std::vector<std::uint8_t> read_pixels(int width, int height)
{
    std::vector<std::uint8_t> pixels(
        static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4);
    if (pixels.empty())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps row y with its mirror row. With height 5, rows 0 and 1 change places with 4 and 3, and
    // the middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = pixels.data() + y * row;
        std::uint8_t* bottom = pixels.data() + (height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

}
