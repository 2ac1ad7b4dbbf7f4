// The data the program ships and carries: the piece sets and the diagram font.
#include <gtest/gtest.h>

#include <filesystem>
#include "base/files.h"
#include "toolkit/fonts.h"
#include "toolkit/images.h"
#include "views/embedded.h"
#include "views/piece_images.h"

namespace {

const std::filesystem::path data_dir = std::filesystem::path(TNK_SOURCE_DIR) / "data";

TEST(ShippedPieces, EverySetDrawsEachPiece)
{
    // The loop casts 0 to 12 to the enum, so a set numbered 13 or more is not checked until this
    // bound is raised.
    for (int set = 0; set <= 12; ++set) {
        auto images = views::load_piece_images(static_cast<app::PieceTheme>(set));
        for (const std::string& file : images.files) {
            auto picture = toolkit::load_picture(data_dir / file, 48, 48);
            ASSERT_TRUE(picture) << file;
            int opaque = 0, dark = 0;
            // Four bytes make a pixel, with alpha last. Testing i + 3 keeps the alpha read in
            // range, and an empty buffer leaves both counts at 0, which fails below.
            for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
                // Dark pixels are counted only among nearly opaque ones, so a transparent pixel
                // stored as black does not pass for an outline.
                if (picture->rgba[i + 3] > 200) {
                    ++opaque;
                    if (picture->rgba[i] < 80 && picture->rgba[i + 1] < 80
                        && picture->rgba[i + 2] < 80)
                        ++dark;
                }
            }
            // The integer division gives 2304 / 10 = 230, so at least 231 opaque pixels are
            // needed.
            EXPECT_GT(opaque, 48 * 48 / 10) << file; // a piece, not an empty or broken picture
            EXPECT_GT(dark, 0) << file; // every set outlines its pieces in a dark colour
        }
        EXPECT_TRUE(std::filesystem::exists(data_dir / "pieces"
            / views::piece_folder(static_cast<app::PieceTheme>(set)) / "LICENSE.md"));
    }
}

TEST(DiagramFont, EmbeddedBytesAreTheShippedFileAndLoad)
{
    auto shipped = base::read_whole_file(data_dir / "font" / "Alpha.ttf");
    ASSERT_TRUE(shipped);
    auto embedded = views::chess_alpha_font();
    // This must stop the test on a mismatch: std::equal below gets no end for the shipped bytes
    // and would read past them if the embedded font were longer.
    ASSERT_EQ(embedded.size(), shipped->size());
    EXPECT_TRUE(std::equal(
        embedded.begin(), embedded.end(), reinterpret_cast<const std::uint8_t*>(shipped->data())));
    EXPECT_TRUE(toolkit::register_font(
        "Chess Alpha", std::vector<std::uint8_t>(embedded.begin(), embedded.end())));
}

}
