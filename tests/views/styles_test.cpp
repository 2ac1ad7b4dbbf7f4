// The window theme of each board theme and the styles that read it.
#include <gtest/gtest.h>

#include "views/styles.h"
#include "views/window_theme.h"

namespace {

using app::BoardTheme;
using toolkit::ButtonStatus;
using toolkit::Color;

TEST(WindowTheme, EachBoardThemesPalette)
{
    struct Case {
        BoardTheme theme;
        // Colours are written as 0xRRGGBB and turned into Color by from_hex in the loop below.
        std::uint32_t background, text, primary, success;
    };
    // Each Dark row repeats the primary and success colours of its light partner and changes only
    // background and text, so both draw the same board. A theme missing from this table is not
    // checked here.
    const Case cases[] = {
        { BoardTheme::Blue, 0xFFFFFF, 0x000000, 0xEBF9FF, 0x6EAED5 },
        { BoardTheme::Green, 0xFFFFFF, 0x000000, 0xEEF0CB, 0x88A16F },
        { BoardTheme::Brown, 0xFFFFFF, 0x000000, 0xF1DDBA, 0xBA8E6B },
        { BoardTheme::Purple, 0xFFFFFF, 0x000000, 0xE9DFF2, 0xA288BC },
        { BoardTheme::Red, 0xFFFFFF, 0x000000, 0xF9EAF6, 0xE6858D },
        { BoardTheme::Grey, 0xFFFFFF, 0x000000, 0xDEE3E6, 0x8CA2AD },
        { BoardTheme::MonochromeGrey, 0xFFFFFF, 0x000000, 0xEBEBEB, 0x9B9B9B },
        { BoardTheme::BlueDark, 0x466375, 0xFFFFFF, 0xEBF9FF, 0x6EAED5 },
        { BoardTheme::GreenDark, 0x57634C, 0xFFFFFF, 0xEEF0CB, 0x88A16F },
        { BoardTheme::BrownDark, 0x746356, 0xFFFFFF, 0xF1DDBA, 0xBA8E6B },
        { BoardTheme::PurpleDark, 0x594D65, 0xFFFFFF, 0xE9DFF2, 0xA288BC },
        { BoardTheme::RedDark, 0x624040, 0xFFFFFF, 0xF9EAF6, 0xE6858D },
        { BoardTheme::GreyDark, 0x47565C, 0xFFFFFF, 0xDEE3E6, 0x8CA2AD },
        { BoardTheme::MonochromeGreyDark, 0x5A5A5A, 0xFFFFFF, 0xEBEBEB, 0x9B9B9B },
        { BoardTheme::Trans, 0x9ADFFA, 0x000000, 0xFCFCFC, 0xF5B7C3 },
        { BoardTheme::Enby, 0x8E65A1, 0x000000, 0xF6F6F6, 0xD3C050 },
    };
    for (const Case& c : cases) {
        toolkit::Theme theme = views::window_theme(c.theme);
        const toolkit::Palette& p = theme.palette();
        // Adds the theme's number to each failure, since the checks themselves name only the
        // palette field.
        SCOPED_TRACE(int(c.theme));
        EXPECT_EQ(theme.name(), "Theme");
        EXPECT_EQ(p.background, Color::from_hex(c.background));
        EXPECT_EQ(p.text, Color::from_hex(c.text));
        EXPECT_EQ(p.primary, Color::from_hex(c.primary));
        EXPECT_EQ(p.success, Color::from_hex(c.success));
        // Warning and danger are black in all the listed themes, so they have no column in the
        // table.
        EXPECT_EQ(p.warning, toolkit::black);
        EXPECT_EQ(p.danger, toolkit::black);
        // The background must be opaque because it is the bottom layer: the contrast test blends
        // translucent colours over it and does not look at its alpha.
        EXPECT_EQ(p.background.a, 1.0f);
    }
}

TEST(SquareStyles, FollowTheBoardThemeAndKeepTheirHighlights)
{
    // Three samples stand for the rest: a light theme, a dark one and one without a dark partner.
    for (BoardTheme board : { BoardTheme::Blue, BoardTheme::BrownDark, BoardTheme::Enby }) {
        toolkit::Theme theme = views::window_theme(board);
        // Squares must not react to the pointer, so the same background is expected in all four
        // statuses.
        for (ButtonStatus status : { ButtonStatus::Active, ButtonStatus::Hovered,
                 ButtonStatus::Pressed, ButtonStatus::Disabled }) {
            // The palette's success colour serves as the dark square and primary as the light one.
            // Changing either in a theme therefore recolours the board.
            EXPECT_EQ(
                views::dark_square_button_style(theme, status).background, theme.palette().success);
            EXPECT_EQ(views::light_square_button_style(theme, status).background,
                theme.palette().primary);
            // Highlighted and plain squares have fixed colours, which must come out the same
            // whichever theme is passed in.
            EXPECT_EQ(views::dark_highlight_button_style(theme, status).background,
                Color::rgb8(170, 162, 58));
            EXPECT_EQ(views::plain_square_button_style(theme, status).background,
                Color::rgb8(245, 245, 245));
            EXPECT_EQ(views::apply_button_style(theme, status).background,
                Color::rgb(0.1f, 0.6f, 0.1f)); // the same in every status
        }
        // The container styles draw squares that are not buttons, and have to match the button
        // styles above or the two kinds of board would differ.
        EXPECT_EQ(views::dark_square_style(theme).background, theme.palette().success);
        EXPECT_EQ(views::light_square_style(theme).text_color, Color::rgb8(45, 45, 45));
        EXPECT_EQ(
            views::light_highlight_square_style(theme).background, Color::rgb8(205, 210, 106));
    }
}

TEST(PanelButton, ColoursByStatus)
{
    toolkit::Theme theme = views::window_theme(BoardTheme::Green);
    // The expected shades are read from the theme's extended palette and not written as numbers,
    // so this test checks which shade is picked, not how it is computed.
    const auto& p = theme.extended_palette();
    auto hovered = views::panel_button_style(theme, ButtonStatus::Hovered);
    EXPECT_EQ(hovered.background, p.success.strong.color);
    EXPECT_EQ(hovered.text_color, toolkit::white);
    EXPECT_EQ(hovered.border.color, p.primary.weak.color);
    auto disabled = views::panel_button_style(theme, ButtonStatus::Disabled);
    EXPECT_EQ(disabled.text_color, Color::rgb8(45, 45, 45));
    EXPECT_EQ(disabled.background, p.background.stronger.color);
    auto pressed = views::panel_button_style(theme, ButtonStatus::Pressed);
    // Pressing nearly swaps the hover colours: the strong success shade moves from background to
    // border, and a primary shade from border to background.
    EXPECT_EQ(pressed.background, p.primary.base.color);
    EXPECT_EQ(pressed.border.color, p.success.strong.color);
    EXPECT_EQ(pressed.border.width, 1);
    EXPECT_EQ(pressed.border.radius, toolkit::Radius(0.3f));
}

TEST(FixedButtons, HoverChangesOnlyTheBackground)
{
    toolkit::Theme theme = views::window_theme(BoardTheme::Blue);
    auto open = views::open_file_button_style(theme, ButtonStatus::Hovered);
    EXPECT_EQ(open.background, Color::rgb(0.18f, 0.32f, 0.48f));
    EXPECT_EQ(open.text_color, toolkit::white);
    EXPECT_EQ(views::open_file_button_style(theme, ButtonStatus::Active).background,
        Color::rgb(0.12f, 0.23f, 0.35f));
    EXPECT_EQ(views::update_button_style(theme, ButtonStatus::Hovered).background,
        Color::rgb(0.16f, 0.4f, 0.62f));
    // The background gets lighter step by step: green goes from 0.4 when hovered to 0.46 when
    // pressed.
    EXPECT_EQ(views::update_button_style(theme, ButtonStatus::Pressed).background,
        Color::rgb(0.2f, 0.46f, 0.7f));
    EXPECT_EQ(
        views::update_button_style(theme, ButtonStatus::Pressed).border.radius, toolkit::Radius(8));
}

TEST(Readability, LightCardsKeepDarkTextInDarkThemes)
{
    toolkit::Theme light = views::window_theme(BoardTheme::Blue);
    // This theme's own text is white, which would be hard to read on a light card that merely
    // inherited it.
    toolkit::Theme dark = views::window_theme(BoardTheme::BlueDark);
    using Fn = toolkit::ContainerStyle (*)(const toolkit::Theme&);
    // The cast to one function pointer type lets a single loop run all five styles.
    for (Fn style :
        { Fn(views::card_style), Fn(views::update_card_style), Fn(views::report_card_style),
            Fn(views::report_trend_card_style), Fn(views::setup_page_style) }) {
        // An empty text_color means the text takes the colour around it, which is black in the
        // light theme.
        EXPECT_FALSE(style(light).text_color); // black on white needs nothing
        auto on_dark = style(dark).text_color;
        // The optional must be checked before it is dereferenced below, so this check ends the
        // test when the style sets no colour.
        ASSERT_TRUE(on_dark);
        EXPECT_GE(toolkit::contrast(*on_dark, *style(dark).background), 4.5f);
    }
    // A dark panel in a light theme gets light text.
    auto panel = views::control_center_panel_style(light);
    ASSERT_TRUE(panel.text_color);
    EXPECT_GE(toolkit::contrast(*panel.text_color, *panel.background), 4.5f);
    // Own text colours stay.
    EXPECT_EQ(views::result_win_style(dark).text_color, Color::rgb(0.12f, 0.45f, 0.12f));
}

TEST(GivenColours, SetupStyles)
{
    toolkit::Theme theme = views::window_theme(BoardTheme::Blue);
    Color c = Color::rgb(0.3f, 0.4f, 0.5f);
    // The call with a colour and a flag returns a style function, which is then called with the
    // theme. The flag decides the border: 2 wide and green when selected, 1 wide otherwise.
    auto selected = views::palette_piece_style(c, true)(theme);
    EXPECT_EQ(selected.background, c);
    EXPECT_EQ(selected.border.width, 2);
    EXPECT_EQ(selected.border.color, Color::rgb(0.2f, 0.6f, 0.2f));
    auto plain = views::palette_piece_style(c, false)(theme);
    EXPECT_EQ(plain.border.width, 1);
    EXPECT_EQ(plain.border.radius, toolkit::Radius(8));
    EXPECT_EQ(views::side_to_move_button_style(c)(theme, ButtonStatus::Hovered).text_color,
        toolkit::black);
    // The result text picks the colour: a win for Black gets a reddish background, a draw a
    // greyish one.
    EXPECT_EQ(views::result_style("0-1")(theme).background, Color::rgb(0.96f, 0.85f, 0.85f));
    EXPECT_EQ(views::result_style("1/2-1/2")(theme).background, Color::rgb(0.9f, 0.9f, 0.92f));
}

}
