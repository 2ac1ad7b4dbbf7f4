/*
 * Turns a board theme into the window's toolkit theme. A constant table holds four colours per
 * board theme, the theme's enumeration value picks the row, and the palette built from it is
 * wrapped in a custom theme.
 */
#include "views/window_theme.h"

#include <array>
#include <cstdint>

namespace views {
namespace {
    // Colours are written as 0xRRGGBB. All four fields share one type, so a row with two values
    // swapped would still compile.
    struct Row {
        std::uint32_t background, text, primary, success;
    };
    // Warning and danger are black in every theme.
    constexpr std::array<Row, 16> rows { {
        { 0xFFFFFF, 0x000000, 0xEBF9FF, 0x6EAED5 }, // Blue
        { 0xFFFFFF, 0x000000, 0xEEF0CB, 0x88A16F }, // Green
        { 0xFFFFFF, 0x000000, 0xF1DDBA, 0xBA8E6B }, // Brown
        { 0xFFFFFF, 0x000000, 0xE9DFF2, 0xA288BC }, // Purple
        { 0xFFFFFF, 0x000000, 0xF9EAF6, 0xE6858D }, // Red
        { 0xFFFFFF, 0x000000, 0xDEE3E6, 0x8CA2AD }, // Grey
        { 0xFFFFFF, 0x000000, 0xEBEBEB, 0x9B9B9B }, // MonochromeGrey
        { 0x466375, 0xFFFFFF, 0xEBF9FF, 0x6EAED5 }, // BlueDark
        { 0x57634C, 0xFFFFFF, 0xEEF0CB, 0x88A16F }, // GreenDark
        { 0x746356, 0xFFFFFF, 0xF1DDBA, 0xBA8E6B }, // BrownDark
        { 0x594D65, 0xFFFFFF, 0xE9DFF2, 0xA288BC }, // PurpleDark
        { 0x624040, 0xFFFFFF, 0xF9EAF6, 0xE6858D }, // RedDark
        { 0x47565C, 0xFFFFFF, 0xDEE3E6, 0x8CA2AD }, // GreyDark
        { 0x5A5A5A, 0xFFFFFF, 0xEBEBEB, 0x9B9B9B }, // MonochromeGreyDark
        { 0x9ADFFA, 0x000000, 0xFCFCFC, 0xF5B7C3 }, // Trans
        { 0x8E65A1, 0x000000, 0xF6F6F6, 0xD3C050 }, // Enby
    } };
    // Catches a theme added without a row, but not a wrong order: the rows must follow the
    // enumeration's order, as the value is used as the index.
    static_assert(rows.size() == app::enum_count<app::BoardTheme>());
}

toolkit::Palette board_palette(app::BoardTheme board_theme)
{
    // The cast is unsigned, so a negative value becomes a huge index and fails the range check
    // below too.
    std::size_t index = static_cast<std::size_t>(board_theme);
    const Row& row = rows[index < rows.size() ? index : 0];
    using toolkit::Color;
    return {
        .background = Color::from_hex(row.background),
        .text = Color::from_hex(row.text),
        .primary = Color::from_hex(row.primary),
        .success = Color::from_hex(row.success),
        .warning = toolkit::black,
        .danger = toolkit::black,
    };
}

// The name is the same for every board theme, so themes differ by their palette alone.
toolkit::Theme window_theme(app::BoardTheme board_theme)
{
    return toolkit::Theme::custom("Theme", board_palette(board_theme));
}

}
