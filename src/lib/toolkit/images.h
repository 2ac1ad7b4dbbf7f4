// Pictures for the views: SVG rendered at the exact size it is drawn at, raster files as they
// are, each turned into a texture once and cached by (path, width, height).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "base/result.h"

namespace toolkit {

// Straight-alpha RGBA, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes image bytes of any format SDL2_image knows from their leading bytes (ICO, PNG, JPEG,
// SVG at its own size ...).
Result<Picture> decode_image(std::span<const std::uint8_t> bytes);
// JPEG bytes of the picture (its alpha channel dropped); quality 1 to 100.
Result<std::vector<std::uint8_t>> encode_jpeg(const Picture&, int quality);
// Reads a file; an SVG is rendered at exactly width × height, its drawing kept in proportion
// and centred (0 for a side
// means "from the other side"; both 0 means its own size). Raster files keep their size.
Result<Picture> load_picture(const std::filesystem::path&, int width, int height);

enum class TextureMode {
    Gl, // upload to an OpenGL texture; needs a current GL context
    Headless, // keep the pixels only; the texture ids are tokens
};

class Images {
public:
    explicit Images(TextureMode);
    ~Images();
    Images(const Images&) = delete;
    Images& operator=(const Images&) = delete;

    // The texture of the file at width × height, or null when it cannot be read (the failure is
    // remembered too, so a broken file is not read again every frame).
    ImTextureID image(const std::filesystem::path&, int width, int height);
    // The pixels behind a texture this object made; null for an unknown id.
    const Picture* picture(ImTextureID) const;
    std::size_t cached() const;
    // Frees every texture (before the GL context goes).
    void clear();

private:
    struct Entry {
        ImTextureID id = nullptr;
        std::unique_ptr<Picture> picture;
    };
    TextureMode m_mode;
    std::map<std::tuple<std::filesystem::path, int, int>, Entry> m_cache;
};

}
