/*
 * Checks how image files and bytes become RGBA pixels, and how the Images cache hands pictures out
 * as texture ids. The loading tests read single pixels of the result; those that need files of
 * their own write them to a temporary directory and remove it at the end. The cache test runs
 * headless and looks each picture up again by its id.
 */
#include "toolkit/images.h"

#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "base/files.h"

namespace {

const std::filesystem::path knight = std::filesystem::path(TNK_TEST_DIR) / "fixtures" / "wN.svg";

struct Rgba {
    int r, g, b, a;
};
Rgba at(const toolkit::Picture& picture, int x, int y)
{
    // Rows are packed without padding, 4 bytes to a pixel: in a picture 3 wide, (2, 1) starts at
    // byte (1 * 3 + 2) * 4 = 20. The coordinates are not checked, so they must lie inside the
    // picture.
    const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return { p[0], p[1], p[2], p[3] };
}

TEST(Images, SvgIsRenderedAtTheDrawnSize)
{
    for (int side : { 24, 60, 137 }) {
        SCOPED_TRACE(side);
        auto picture = toolkit::load_picture(knight, side, side);
        ASSERT_TRUE(picture) << picture.error().text();
        EXPECT_EQ(picture->width, side);
        EXPECT_EQ(picture->height, side);
        // The corner is outside the piece; the knight's white body is left of its middle.
        EXPECT_EQ(at(*picture, 0, 0).a, 0);
        // The spot scales with the side: 60 reads (37, 40) and 24 reads (14, 16). Multiplying
        // comes first because 28 / 45 alone is 0 in integer division.
        Rgba body = at(*picture, side * 28 / 45, side * 30 / 45);
        EXPECT_EQ(body.a, 255);
        EXPECT_GT(body.r, 200);
    }
}

TEST(Images, BrokenFilesAreErrors)
{
    auto dir = std::filesystem::temp_directory_path() / "tkwin-images-test";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(base::write_file_atomically(dir / "garbage.png", "not a picture"));
    ASSERT_TRUE(base::write_file_atomically(dir / "empty.svg", ""));
    // The last path is never created, so the loop covers undecodable bytes, an empty file and an
    // absent one. The error text must name the file in all three cases.
    for (auto path : { dir / "garbage.png", dir / "empty.svg", dir / "missing.svg" }) {
        SCOPED_TRACE(path.string());
        auto picture = toolkit::load_picture(path, 32, 32);
        ASSERT_FALSE(picture);
        EXPECT_NE(picture.error().text().find(path.filename().string()), std::string::npos);
    }
    EXPECT_FALSE(toolkit::decode_image({}));
    std::filesystem::remove_all(dir);
}

TEST(Images, RasterFilesAndBytesDecodeToRgba)
{
    auto dir = std::filesystem::temp_directory_path() / "tkwin-images-raster";
    std::filesystem::create_directories(dir);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    const std::uint8_t red[] = { 255, 0, 0, 255 }, clear[] = { 0, 0, 255, 0 };
    std::memcpy(pixels, red, 4);
    // This is the last pixel, column 2 of row 1. The row step is the surface's pitch, which may be
    // more than the 12 bytes its pixels take.
    std::memcpy(pixels + surface->pitch + 8, clear, 4);
    auto path = dir / "small.png";
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);

    auto picture = toolkit::load_picture(path, 64, 64); // raster files keep their own size
    ASSERT_TRUE(picture) << picture.error().text();
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(at(*picture, 0, 0).r, 255);
    EXPECT_EQ(at(*picture, 0, 0).a, 255);
    EXPECT_EQ(at(*picture, 2, 1).a, 0);

    auto bytes = base::read_whole_file(path);
    ASSERT_TRUE(bytes);
    auto decoded = toolkit::decode_image(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(decoded);
    // Decoding from memory must give the same pixels, byte for byte, as loading the file.
    EXPECT_EQ(decoded->rgba, picture->rgba);
    std::filesystem::remove_all(dir);
}

TEST(Images, CacheKeysOnPathAndSize)
{
    toolkit::Images images(toolkit::TextureMode::Headless);
    ImTextureID small = images.image(knight, 40, 40);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(images.image(knight, 40, 40), small);
    ImTextureID large = images.image(knight, 80, 80);
    // The size is part of the key, so one path drawn at two sizes gives two textures.
    EXPECT_NE(large, small);
    ASSERT_NE(images.picture(large), nullptr);
    EXPECT_EQ(images.picture(large)->width, 80);
    EXPECT_EQ(images.picture(small)->width, 40);

    // A missing file answers null, once and for all.
    EXPECT_EQ(images.image("/no/such/piece.svg", 40, 40), nullptr);
    EXPECT_EQ(images.image("/no/such/piece.svg", 40, 40), nullptr);
    // The two sizes of the knight and the failed path make 3: a failure takes an entry as well,
    // and asking again adds none.
    EXPECT_EQ(images.cached(), 3u);
    // Null is also what a failed image answers, so it must not lead to a picture.
    EXPECT_EQ(images.picture(nullptr), nullptr);
}

}
