// The diagram font the board and the PDF sheets draw with: a piece on a dark square is the
// hatched square with the piece cut out of the hatching, so nothing of the hatching may show
// inside the piece.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "views/board_grid.h"
#include "views/embedded.h"

namespace {

constexpr int side = 128; // one square, in pixels

// A glyph as coverage over the square (its em box), 0..255.
struct Square {
    std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(side * side, 0);
    std::uint8_t at(int x, int y) const { return coverage[std::size_t(y * side + x)]; }
};

class DiagramFontGlyphs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        auto bytes = views::chess_alpha_font();
        ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, side, side), 0);
    }
    void TearDown() override
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    Square render(const std::string& glyph)
    {
        Square square;
        FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(glyph.at(0)));
        EXPECT_NE(index, 0u) << glyph;
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            return square;
        const FT_GlyphSlot slot = face->glyph;
        int top = int(face->size->metrics.ascender >> 6) - slot->bitmap_top;
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x) {
                int sx = slot->bitmap_left + int(x), sy = top + int(y);
                if (sx >= 0 && sx < side && sy >= 0 && sy < side)
                    square.coverage[std::size_t(sy * side + sx)]
                        = slot->bitmap.buffer[y * unsigned(slot->bitmap.pitch) + x];
            }
        return square;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The inside of a piece drawn on a light square: what the blank outside cannot reach without
// crossing ink, less two pixels along its edge where ink is anti-aliased.
std::vector<bool> inside_of(const Square& piece)
{
    std::vector<bool> outside(side * side, false);
    std::deque<std::pair<int, int>> queue;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= side || y >= side || outside[std::size_t(y * side + x)]
            || piece.at(x, y) >= 64)
            return;
        outside[std::size_t(y * side + x)] = true;
        queue.emplace_back(x, y);
    };
    for (int i = 0; i < side; ++i)
        visit(i, 0), visit(i, side - 1), visit(0, i), visit(side - 1, i);
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        visit(x + 1, y), visit(x - 1, y), visit(x, y + 1), visit(x, y - 1);
    }
    std::vector<bool> inside(side * side, false);
    for (int y = 2; y < side - 2; ++y)
        for (int x = 2; x < side - 2; ++x) {
            bool deep = true;
            for (int dy = -2; dy <= 2 && deep; ++dy)
                for (int dx = -2; dx <= 2 && deep; ++dx)
                    deep = !outside[std::size_t((y + dy) * side + x + dx)]
                        && piece.at(x + dx, y + dy) < 64;
            inside[std::size_t(y * side + x)] = deep;
        }
    return inside;
}

// Ink of `dark` inside the piece where the piece itself has none: hatching.
int hatch_inside(const Square& dark, const std::vector<bool>& inside)
{
    int n = 0;
    for (int i = 0; i < side * side; ++i)
        n += inside[std::size_t(i)] && dark.coverage[std::size_t(i)] >= 128;
    return n;
}

TEST_F(DiagramFontGlyphs, PiecesOnDarkSquaresShowNoHatchingInside)
{
    Square hatched = render(views::alpha_glyph(std::nullopt, true));
    for (auto colour : { chess::Color::White, chess::Color::Black })
        for (int kind = 0; kind < 6; ++kind) {
            chess::Piece piece { colour, chess::PieceType(kind) };
            std::string light = views::alpha_glyph(piece, false);
            std::string dark = views::alpha_glyph(piece, true);
            SCOPED_TRACE(light + " / " + dark);
            std::vector<bool> inside = inside_of(render(light));
            // Within the roomy white pieces the empty dark square shows that the measure sees
            // hatching where there is some.
            if (colour == chess::Color::White) {
                EXPECT_GT(hatch_inside(hatched, inside), 20);
            }
            EXPECT_EQ(hatch_inside(render(dark), inside), 0);
        }
}

}
