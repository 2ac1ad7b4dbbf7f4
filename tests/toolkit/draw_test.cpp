/*
 * Checks what gets drawn without a screen: the shapes a frame records for an arrow, and when the
 * toolkit calls the canvas programs and style functions a view supplies. Those callbacks push what
 * they are given into a local vector, and the harness runs frames as the test shows a view or
 * moves the pointer, so the newest entries describe the latest frame. The vectors are captured by
 * reference and declared before the harness that keeps calling into them.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include "toolkit/element.h"
#include "toolkit/testing.h"

using namespace toolkit;
using Ui = toolkit::testing::Harness<std::string>;
using E = Element<std::string>;

TEST(Canvas, ArrowsEndInATriangleWhoseTipIsTheTarget)
{
    draw::Frame frame({ 400, 400 });
    frame.arrow({ 25, 375 }, { 25, 275 }, Color::rgba(1, 0.55f, 0, 0.85f), 6, 14);
    const auto& shapes = frame.geometry().shapes;
    // The shaft is recorded before the head. Both are indexed below, so a wrong count has to end
    // the test here.
    ASSERT_EQ(shapes.size(), 2u);
    const auto& shaft = std::get<draw::Line>(shapes[0]);
    EXPECT_EQ(shaft.cap, draw::LineCap::Round);
    EXPECT_EQ(shaft.to, (Point { 25, 275 }));
    const auto& head = std::get<draw::FillPolygon>(shapes[1]);
    ASSERT_EQ(head.points.size(), 3u);
    EXPECT_EQ(head.points[0], (Point { 25, 275 }));
    // Pointing up, the two back corners lie below the tip, one on each side, 30° off the shaft.
    for (int i : { 1, 2 }) {
        // With a side of 14 the corners lie at y = 275 + 12.12 and at x = 18 and 32, which is 7 to
        // either side of the shaft.
        EXPECT_NEAR(head.points[i].y, 275 + 14 * std::cos(0.5235988f), 1e-3);
        EXPECT_NEAR(std::abs(head.points[i].x - 25), 14 * std::sin(0.5235988f), 1e-3);
    }
    // This is (x1 - 25) * (x2 - 25) multiplied out, here -7 * 7 = -49. It is negative only when
    // the corners lie on opposite sides, which the absolute distances above cannot tell.
    EXPECT_LT(
        head.points[1].x * head.points[2].x - 25 * (head.points[1].x + head.points[2].x) + 625, 0);
}

TEST(Canvas, ProgramsGetTheCanvasSizeAndDrawEveryFrame)
{
    std::vector<Size> bounds;
    Ui ui({ 300, 200 });
    auto program = [&](Size size) {
        bounds.push_back(size);
        draw::Frame frame(size);
        frame.fill_rectangle({ 0, 0, size.width, size.height }, Color::rgb(0.2f, 0.2f, 0.2f));
        frame.stroke_circle(frame.center(), 20, black, 3);
        frame.line({ 0, 0 }, { 50, 50 }, white, 4, draw::LineCap::Round);
        frame.text({ .content = "??",
            .position = frame.center(),
            .size = 12,
            .align_x = Alignment::Center,
            .align_y = Alignment::Center });
        return std::move(frame).into_geometry();
    };
    ui.show(E(row(space(10, 10), canvas(program).width(15).height(160))));
    // Showing a view may run several frames, so only a lower bound is checked here; the single
    // call per frame is checked below from a known count.
    ASSERT_GE(bounds.size(), 2u);
    // The program is given the canvas's own 15 by 160, not the 300 by 200 of the window.
    EXPECT_EQ(bounds.back(), (Size { 15, 160 }));
    std::size_t before = bounds.size();
    ui.frame();
    EXPECT_EQ(bounds.size(), before + 1);
    EXPECT_GT(ui.headless().drawn_vertices(), 20);
}

TEST(Style, ButtonsAreStyledByTheirStatusThisFrame)
{
    std::vector<ButtonStatus> asked;
    auto style = [&](const Theme&, ButtonStatus status) {
        asked.push_back(status);
        return ButtonStyle {};
    };
    Ui ui({ 300, 200 });
    ui.show(E(column(button(text("Go")).on_press(std::string("go")).style(style).width(100),
        button(text("Off")).style(style))));
    Point go = ui.rect(ui.find_text("Go")).center();
    auto last_of_go = [&] { return asked.at(asked.size() - 2); }; // each frame draws Go, then Off
    EXPECT_EQ(last_of_go(), ButtonStatus::Active);
    // Off has no on_press, which makes it disabled.
    EXPECT_EQ(asked.back(), ButtonStatus::Disabled);
    ui.move(go);
    EXPECT_EQ(last_of_go(), ButtonStatus::Hovered);
    ui.press(go);
    EXPECT_EQ(last_of_go(), ButtonStatus::Pressed);
    // Leaving while the mouse button is still down ends the pressed look, though no release has
    // happened yet.
    ui.move({ 250, 150 });
    EXPECT_EQ(last_of_go(), ButtonStatus::Active);
    ui.release({ 250, 150 });
}

TEST(Style, ThemeAndContainerStylesReachTheDrawPass)
{
    Theme theme = Theme::custom("Theme",
        { Color::from_hex(0x466375), white, Color::from_hex(0xEBF9FF), Color::from_hex(0x6EAED5),
            black, black });
    std::vector<Color> seen;
    auto container_style = [&](const Theme& t) {
        // The success colour is the fourth one given to the custom theme, so seeing 0x6EAED5 below
        // proves that this theme reached the style function.
        seen.push_back(t.palette().success);
        return ContainerStyle { .text_color = Color::rgb(1, 0, 0),
            .background = t.palette().success,
            .border = { black, 1, { 0, 4, 8, 12 } },
            .shadow = { Color::rgba(0, 0, 0, 0.6f), { 3, 5 }, 12 } };
    };
    Ui ui({ 300, 200 }, theme);
    ui.show(E(container(text("Styled")).style(container_style).padding(10)));
    // Calling back() on an empty vector is undefined, so the test must stop here if the style was
    // never asked for.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), Color::from_hex(0x6EAED5));
}
