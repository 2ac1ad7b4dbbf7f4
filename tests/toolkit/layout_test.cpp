/*
 * Checks where the toolkit places and sizes elements, how text measures and wraps, and what the
 * pointer hits. The tests build a tree of elements, hand it to a headless harness with a fixed
 * window size, and then look elements up by id or text to compare their rectangles with worked-out
 * numbers. Showing another tree on the same harness replaces the current one, and some tests rely
 * on what survives that, such as a scroll position. Later tests also drive the harness with
 * clicks, scrolling and resizing, then read the state again through it.
 */
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include "toolkit/element.h"
#include "toolkit/testing.h"

using namespace toolkit;
using Ui = toolkit::testing::Harness<std::string>;

namespace {

// A box of a given size that tests can find by name.
Widget box(const char* name, Length w, Length h)
{
    return space(w, h).id(name);
}

// One row of the table below: a tree to lay out and the rectangles it must produce.
struct LayoutCase {
    const char* name;
    // A function rather than a finished element, so the tree is made only when its case runs,
    // after that case's harness exists.
    std::function<Element<std::string>()> build;
    // Pairs of id and rectangle as x, y, width, height, measured from the window's corner and not
    // from the parent. Elements left out of the list are not checked.
    std::vector<std::pair<const char*, Rect>> expected;
};

}

TEST(Layout, PlacesBoxesAsTheLengthsSay)
{
    const std::vector<LayoutCase> cases {
        { "fill portions share what fixed children leave",
            [] {
                // 600 less the fixed 100 leaves 500 for four portions of 125: one for b, three for
                // c. So b starts at 100 and c at 225.
                return Element<std::string>(row(
                    box("a", 100, 10), box("b", fill_portion(1), 10), box("c", fill_portion(3), 10))
                                                .width(600));
            },
            { { "a", { 0, 0, 100, 10 } }, { "b", { 100, 0, 125, 10 } },
                { "c", { 225, 0, 375, 10 } } } },
        { "spacing comes off before the fill children share",
            [] {
                // 220 - 20 leaves 200, so each box gets 100 and b starts at 100 + 20.
                return Element<std::string>(
                    row(box("a", fill, 10), box("b", fill, 10)).spacing(20).width(220));
            },
            { { "a", { 0, 0, 100, 10 } }, { "b", { 120, 0, 100, 10 } } } },
        { "padding and spacing add up around shrinking children",
            [] {
                // Width is 10 + 50 + 5 + 30 + 10 = 105 and height 10 + 20 + 10 = 40. Spacing falls
                // only between children, which puts b at 10 + 50 + 5 = 65.
                return Element<std::string>(
                    row(box("a", 50, 20), box("b", 30, 20)).padding(10).spacing(5).id("row"));
            },
            { { "row", { 0, 0, 105, 40 } }, { "a", { 10, 10, 50, 20 } },
                { "b", { 65, 10, 30, 20 } } } },
        { "a column with padding on each side",
            [] {
                // Four different values show the order of the sides: top, right, bottom, left.
                // Width is 4 + 40 + 2 = 46, height 1 + 10 + 6 + 30 + 3 = 50, and b starts at 1 +
                // 10 + 6 = 17.
                return Element<std::string>(column(box("a", 40, 10), box("b", 40, 30))
                                                .padding({ 1, 2, 3, 4 })
                                                .spacing(6)
                                                .id("col"));
            },
            { { "col", { 0, 0, 46, 50 } }, { "a", { 4, 1, 40, 10 } },
                { "b", { 4, 17, 40, 30 } } } },
        { "a column aligns its children across",
            [] {
                // Each child is centred on its own within the 200: (200 - 50) / 2 = 75 and (200 -
                // 100) / 2 = 50.
                return Element<std::string>(column(box("a", 50, 10), box("b", 100, 10))
                                                .width(200)
                                                .align_x(Alignment::Center));
            },
            { { "a", { 75, 0, 50, 10 } }, { "b", { 50, 10, 100, 10 } } } },
        { "a row aligns its children vertically",
            [] {
                // The row has no height of its own, so the tallest child sets it to 40 and b drops
                // to 40 - 10 = 30.
                return Element<std::string>(
                    row(box("a", 10, 40), box("b", 10, 10)).align_y(Alignment::End));
            },
            { { "a", { 0, 0, 10, 40 } }, { "b", { 10, 30, 10, 10 } } } },
        { "a container centres its content both ways",
            [] {
                return Element<std::string>(
                    container(box("a", 40, 40)).width(200).height(100).center());
            },
            { { "a", { 80, 30, 40, 40 } } } },
        { "centring without a size takes the space given",
            [] { return Element<std::string>(container(box("a", 40, 40)).center().id("c")); },
            { { "c", { 0, 0, 800, 600 } }, { "a", { 380, 280, 40, 40 } } } },
        { "a container clamps to its maximum width",
            [] {
                // The limit must apply before the child is measured: the box fills the clamped
                // 300, not the window's 800.
                return Element<std::string>(
                    container(box("a", fill, 10)).width(fill).max_width(300).id("c"));
            },
            { { "c", { 0, 0, 300, 10 } }, { "a", { 0, 0, 300, 10 } } } },
        { "a container shrinks to its content and padding",
            [] { return Element<std::string>(container(box("a", 40, 30)).padding(5).id("c")); },
            { { "c", { 0, 0, 50, 40 } }, { "a", { 5, 5, 40, 30 } } } },
        { "a filling child makes its row fill",
            [] { return Element<std::string>(row(box("a", 10, 10), box("b", fill, 10)).id("r")); },
            { { "r", { 0, 0, 800, 10 } }, { "b", { 10, 0, 790, 10 } } } },
        { "fixed children keep their size in a narrow row",
            [] { return Element<std::string>(row(box("a", 80, 10), box("b", 80, 10)).width(100)); },
            { { "a", { 0, 0, 80, 10 } }, { "b", { 80, 0, 80, 10 } } } },
        { "a filling child makes its row fill across too",
            [] { return Element<std::string>(row(box("a", 10, 50), box("b", 10, fill))); },
            { { "b", { 10, 0, 10, 600 } } } },
        { "children filling across take the line's height",
            [] {
                // An explicit shrink overrides the filling child, which took the window's 600 in
                // the case before. The line is then as high as a, and b stretches to 50.
                return Element<std::string>(
                    row(box("a", 10, 50), box("b", 10, fill)).height(shrink));
            },
            { { "b", { 10, 0, 10, 50 } } } },
        { "a stack takes its first layer's size and overlaps the others",
            [] {
                // The 7 px box moves the stack off the origin, so layers placed without the
                // stack's own offset would show up. The filling layer gets the base's 100 by 50,
                // not the rest of the window.
                return Element<std::string>(column(box("top", 10, 7),
                    stack(box("base", 100, 50), box("over", fill, fill)).id("s")));
            },
            { { "s", { 0, 7, 100, 50 } }, { "base", { 0, 7, 100, 50 } },
                { "over", { 0, 7, 100, 50 } } } },
        { "a button pads its content",
            [] {
                // Two padding values mean vertical, then horizontal: 25 + 20 + 25 = 70 wide and 10
                // + 10 + 10 = 30 high.
                return Element<std::string>(button(box("a", 20, 10)).padding({ 10, 25 }).id("b"));
            },
            { { "b", { 0, 0, 70, 30 } }, { "a", { 25, 10, 20, 10 } } } },
        { "fill portion buttons share a row",
            [] {
                // 208 - 8 leaves 100 for each button. Their height of 20 is the 10 px box plus the
                // default button padding of 5 above and below.
                return Element<std::string>(
                    row(button(box("a", fill, 10)).width(fill_portion(1)).id("x"),
                        button(box("b", fill, 10)).width(fill_portion(1)).id("y"))
                        .spacing(8)
                        .width(208));
            },
            { { "x", { 0, 0, 100, 20 } }, { "y", { 108, 0, 100, 20 } } } },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps state from leaking between them. Its 800 by 600 is the
        // source of those numbers in the cases that fill the window.
        Ui ui({ 800, 600 });
        ui.show(c.build());
        for (const auto& [id, rect] : c.expected) {
            // Together with the case's name, this tells which element of which tree was misplaced.
            SCOPED_TRACE(id);
            EXPECT_EQ(ui.rect(ui.find_id(id)), rect);
        }
    }
}

TEST(Layout, TextMeasuresWithItsFontAndWrapsWhenBounded)
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog again and again";
    Ui ui({ 800, 600 });
    ui.show(
        Element<std::string>(column(text("Search").id("small"), text("Search").size(32).id("large"),
            container(text(sentence).id("wrapped")).width(120), text(sentence).id("long"))));
    Rect small = ui.rect(ui.find_id("small")), large = ui.rect(ui.find_id("large"));
    EXPECT_GT(small.w, 20);
    // Twice the size, give or take the hinting of the glyphs baked at each size.
    EXPECT_NEAR(large.w, small.w * 2, small.w * 0.2f);
    // A line is 1.3 times the font size high, and 16 is the size used when none is given: 20.8
    // here, 41.6 for the large text.
    EXPECT_FLOAT_EQ(small.h, 16 * 1.3f);
    EXPECT_FLOAT_EQ(large.h, 32 * 1.3f);
    Rect wrapped = ui.rect(ui.find_id("wrapped")), long_line = ui.rect(ui.find_id("long"));
    EXPECT_LE(wrapped.w, 120);
    EXPECT_GE(wrapped.h, 3 * small.h);
    // The same sentence directly in the column has the window's 800 px, so it stays on one line.
    EXPECT_FLOAT_EQ(long_line.h, small.h);
    EXPECT_GT(long_line.w, 120);
}

TEST(Layout, TextBreaksOnlyWhenItNoLongerFitsItsWidth)
{
    const std::string sentence = "Player 1999 won with the white pieces";
    Ui ui({ 800, 600 });
    ui.show(Element<std::string>(text(sentence).id("t")));
    // Laid out without a width, the text reports what it needs. The cases are offsets from this,
    // so they hold whatever the font's metrics are.
    const float natural = ui.rect(ui.find_id("t")).w;
    struct Case {
        float width;
        std::size_t lines;
    };
    // Well inside, at the edge, and just short of the text's own width.
    for (Case c : { Case { natural + 20, 1 }, Case { natural + 0.1f, 1 },
             Case { natural - 0.5f, 2 }, Case { natural - 40, 2 } }) {
        SCOPED_TRACE(c.width - natural);
        ui.show(Element<std::string>(text(sentence).width(c.width).id("t")));
        EXPECT_EQ(ui.find_id("t").lines.size(), c.lines);
    }
}

TEST(Layout, TextKeepsExplicitLinesAndAlignsInItsBox)
{
    Ui ui({ 800, 600 });
    ui.show(Element<std::string>(column(text("one\ntwo\nthree").id("lines"),
        text("x").width(200).align_x(Alignment::Center).id("centred"))));
    EXPECT_FLOAT_EQ(ui.rect(ui.find_id("lines")).h, 3 * 16 * 1.3f);
    EXPECT_EQ(ui.find_id("lines").lines.size(), 3u);
    EXPECT_FLOAT_EQ(ui.rect(ui.find_id("centred")).w, 200);
}

TEST(Layout, ResponsiveHandsItsSizeToTheBuilderAndRebuildsOnResize)
{
    // Declared before the harness because the builder writes to it by reference and runs again on
    // a resize.
    std::vector<Size> sizes;
    Ui ui({ 1010, 680 });
    ui.show(Element<std::string>(container(responsive([&](Size size) {
        sizes.push_back(size);
        return Element<std::string>(box("inner", size.width / 2, 10));
    })).padding(1)));
    ASSERT_FALSE(sizes.empty());
    // Looks at the last size only, since the first layout may call the builder more than once.
    // Padding of 1 on each side takes 2 from both 1010 and 680.
    EXPECT_EQ(sizes.back(), (Size { 1008, 678 }));
    EXPECT_EQ(ui.rect(ui.find_id("inner")), (Rect { 1, 1, 504, 10 }));
    std::size_t builds = sizes.size();
    ui.frame();
    EXPECT_EQ(sizes.size(), builds) << "no rebuild without a new size";
    // The resize lays out by itself; no frame is asked for before the checks. 602 - 2 gives 600,
    // and the inner box takes half.
    ui.resize({ 602, 400 });
    EXPECT_EQ(sizes.back(), (Size { 600, 398 }));
    EXPECT_EQ(ui.rect(ui.find_id("inner")).w, 300);
}

TEST(Layout, ScrollableClipsItsContentAndDrawsOnlyWhatIsInView)
{
    // The rows are 20 px high in a 100 px viewport, so five show at a time, and the box below
    // covers y from 100 to 150.
    auto list = [](int rows) {
        std::vector<Element<std::string>> items;
        for (int i = 0; i < rows; ++i)
            items.push_back(button(text("row " + std::to_string(i)))
                                .on_press("row " + std::to_string(i))
                                .width(fill)
                                .height(20)
                                .id("row" + std::to_string(i)));
        return Element<std::string>(column(
            scrollable(column(std::move(items))).height(100).id("list"), box("below", fill, 50)));
    };
    Ui ui({ 400, 300 });
    ui.show(list(2000));
    int vertices_long = ui.headless().drawn_vertices();
    EXPECT_EQ(ui.rect(ui.find_id("list")), (Rect { 0, 0, 400, 100 }));
    // The content keeps its full height of 40,000, though the viewport is only 100.
    EXPECT_EQ(ui.find_id("list").content.height, 2000 * 20);

    // A row laid out below the viewport is not there for the pointer: the box below is.
    Rect hidden = ui.rect(ui.find_id("row6"));
    // 6 * 20 = 120, so the row's centre at y 130 lies inside the box below the list.
    EXPECT_EQ(hidden.y, 120);
    EXPECT_TRUE(ui.click(hidden.center()).empty());
    // The last entry of the chain is the innermost element hit.
    EXPECT_EQ(ui.surface().hit_chain(hidden.center()).back()->id, "below");

    ui.scroll(ui.find_id("list"), -1);
    // One wheel step moves the content by 60 px: 120 - 60 = 60, which is inside the viewport and
    // can be clicked.
    EXPECT_EQ(ui.rect(ui.find_id("row6")).y, 60);
    EXPECT_EQ(
        ui.click(ui.rect(ui.find_id("row6")).center()), (std::vector<std::string> { "row 6" }));
    ui.scroll(ui.find_id("list"), 5);
    EXPECT_EQ(ui.surface().scroll_offset(ui.find_id("list")).y, 0) << "no scrolling above the top";

    Ui short_ui({ 400, 300 });
    short_ui.show(list(10));
    // Both lists overflow the viewport and show the same number of rows. Drawing all 2000 would
    // take far more than twice the vertices of ten.
    EXPECT_LT(vertices_long, short_ui.headless().drawn_vertices() * 2);
}

TEST(Layout, HitTestingFindsTheTopmostInteractiveElement)
{
    Ui ui({ 400, 400 });
    std::vector<Element<std::string>> cells;
    // With no padding each cell is exactly 50 px wide, so x 75 falls in cell 1 and x 175 in cell
    // 3.
    for (int i = 0; i < 4; ++i)
        cells.push_back(button(space(50, 50))
                            .on_press("cell " + std::to_string(i))
                            .padding(0)
                            .id("cell" + std::to_string(i)));
    auto overlay = canvas([](Size bounds) {
        draw::Frame frame(bounds);
        frame.fill_circle(frame.center(), 20, Color::rgba(1, 0, 0, 0.5f));
        return std::move(frame).into_geometry();
    });
    // The first stack covers y 0 to 50 and the second 50 to 100. In the second, the panel hides
    // only the left 100 px of the 200 px base.
    ui.show(
        Element<std::string>(column(stack(row(std::move(cells)), std::move(overlay).id("overlay")),
            stack(box("base", 200, 50),
                container(space(100, 50))
                    .style([](const Theme&) { return ContainerStyle { .background = white }; })
                    .id("panel")))));
    // A drawing layer without input lets the pointer through to the cells below it.
    auto chain = ui.surface().hit_chain({ 75, 25 });
    ASSERT_FALSE(chain.empty());
    // The hit may end at the button's content, so the search climbs from there to the button
    // around it.
    EXPECT_EQ(ui.enclosing(*chain.back(), Kind::Button).id, "cell1");
    EXPECT_EQ(ui.click({ 175, 25 }), (std::vector<std::string> { "cell 3" }));
    // An opaque layer hides what lies below; where it ends, the base shows.
    EXPECT_EQ(ui.surface().hit_chain({ 50, 75 }).back()->parent->id, "panel");
    EXPECT_EQ(ui.surface().hit_chain({ 150, 75 }).back()->id, "base");
    // This point lies outside both stacks, so at most the root may answer.
    EXPECT_TRUE(ui.surface().hit_chain({ 350, 350 }).size() <= 1);
}

TEST(Layout, ControlsMeasureTheirMarkSpacingAndLabel)
{
    Ui ui({ 800, 600 });
    ui.show(Element<std::string>(
        column(radio("Puzzle", 0, std::optional<int>(0), [](int) { return std::string(); })
                   .size(14)
                   .spacing(8)
                   .id("radio"),
            toggler(true).on_toggle([](bool) { return std::string(); }).id("toggler"),
            text("Puzzle").id("label"))));
    // A separate text with the same words gives the label's width, which keeps the sum below
    // independent of the font.
    Rect label = ui.rect(ui.find_id("label"));
    EXPECT_FLOAT_EQ(ui.rect(ui.find_id("radio")).w, 14 + 8 + label.w);
    // The label's line is higher than the 14 px mark and so decides the height.
    EXPECT_FLOAT_EQ(ui.rect(ui.find_id("radio")).h, label.h);
    EXPECT_EQ(ui.rect(ui.find_id("toggler")).size(), (Size { 32, 16 }));
}

// A list of 20,000 rows below a header, in a scrollable 200 px tall: the rows are built as they
// come into view, keep their place and their messages, and the scroll room is that of all rows.
TEST(Layout, LazyColumnBuildsOnlyTheRowsInViewWhereverItIsScrolled)
{
    std::size_t built = 0;
    // A function, because the test shows the same tree twice and counts the rows built each time.
    auto list = [&built] {
        return Element<std::string>(column(box("above", fill, 30),
            scrollable(column(box("header", fill, 40),
                           lazy_column(20000, 20,
                               [&built](std::size_t i) {
                                   ++built;
                                   std::string name = "row " + std::to_string(i);
                                   return Element<std::string>(
                                       button(text(name)).on_press(name).width(fill));
                               })
                               .spacing(5)))
                .height(200)
                .id("list")));
    };
    Ui ui({ 400, 300 });
    ui.show(list());
    EXPECT_LT(built, 40u) << "a screen's worth and a margin, not 20,000";
    // Each row takes 20 + 5 = 25 px, and the last has no gap after it: 40 + 500,000 - 5 = 500,035.
    EXPECT_EQ(ui.find_id("list").content.height, 40 + 20000 * 25 - 5);
    // A row's text: inside its button's padding (5 px), below the other list's header.
    EXPECT_EQ(ui.rect(ui.find_text("row 0")).y, 30 + 40 + 5);
    EXPECT_FALSE(ui.has_text("row 100"));

    // Fifty wheel steps of 60 px: the header and the first rows are gone, row 120 begins
    // 40 + 120 * 25 - 3000 below the list's top and answers a click.
    for (int step = 0; step < 50; ++step)
        ui.scroll(ui.find_id("list"), -1);
    EXPECT_FALSE(ui.has_text("row 0"));
    // Comes to 75, while the list's viewport starts at 30, so the row is in view near the top.
    EXPECT_EQ(ui.rect(ui.find_text("row 120")).y, 30 + 40 + 120 * 25 - 3000 + 5);
    EXPECT_EQ(ui.click(ui.rect(ui.find_text("row 120")).center()),
        (std::vector<std::string> { "row 120" }));
    // The count runs on from the first show. Scrolling passes about 120 rows, so the limit leaves
    // room for margins and some rebuilding, but not for building every row in each step.
    EXPECT_LT(built, 300u);

    // A new tree at the same scroll position builds the rows there, not from the top.
    built = 0;
    ui.show(list());
    EXPECT_TRUE(ui.has_text("row 120"));
    EXPECT_FALSE(ui.has_text("row 0"));
    EXPECT_LT(built, 100u);
}
