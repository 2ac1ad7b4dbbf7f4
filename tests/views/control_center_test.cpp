/*
 * Feeds sequences of pointer, press and toggle messages to update_control_center and compares the
 * panel state they leave behind with a table of expected values. One state object carries the
 * flags and the last pointer position from message to message, so the order within a case is part
 * of what is tested. A second test calls fit_control_center directly, with a smaller and then a
 * larger window.
 */
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>
#include "model/message.h"
#include "views/control_center.h"

namespace {
using C = app::ControlCenterMessage;
using views::ControlCenterState;

// The last five members are the values expected after all messages have run. An empty start stands
// for the default state, which the idle case pins down as position 30, 80 and size 290 by 600,
// expanded.
struct Case {
    std::string name;
    ControlCenterState start;
    std::vector<C> messages;
    toolkit::Point position;
    toolkit::Size size;
    bool expanded, dragging, resizing;
};

// Coordinates are pointer positions, not distances; the update works out the difference itself.
// Moving from 100, 100 to 150, 90 is +50, -10, which takes the panel from 30, 80 to 80, 70.
C moved(float x, float y)
{
    return C::PointerMoved { { x, y } };
}

// Sets both flags by hand, so the case does not depend on how two presses in a row combine.
ControlCenterState both_flags()
{
    ControlCenterState state;
    state.dragging = state.resizing = true;
    return state;
}

// The limits follow from the sizes: on the right 1010 - 48 = 962, on the left 48 - 290 = -242, at
// the bottom 680 - 36 = 644. The collapsed case ends at -112 = 48 - 160, so its limit uses a width
// of 160 although the stored size stays 290.
TEST(ControlCenter, MessagesMoveResizeAndCollapseThePanel)
{
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Case> cases {
        { "first move after a press only records the pointer", {},
            { C::DragStarted {}, moved(100, 100) }, { 30, 80 }, { 290, 600 }, true, true, false },
        { "second move drags by the difference", {},
            { C::DragStarted {}, moved(100, 100), moved(150, 90) }, { 80, 70 }, { 290, 600 }, true,
            true, false },
        { "resize grows by the difference", {},
            { C::ResizeStarted {}, moved(10, 10), moved(40, 60) }, { 30, 80 }, { 320, 650 }, true,
            false, true },
        { "resize stops at 220 by 200", {}, { C::ResizeStarted {}, moved(500, 500), moved(0, 0) },
            { 30, 80 }, { 220, 200 }, true, false, true },
        { "a not-a-number pointer gives the smallest size", {},
            { C::ResizeStarted {}, moved(10, 10), moved(nan, nan) }, { 30, 80 }, { 220, 200 }, true,
            false, true },
        { "moves while idle change nothing", {}, { moved(5, 5), moved(500, 500) }, { 30, 80 },
            { 290, 600 }, true, false, false },
        { "release ends the drag and forgets the pointer", {},
            { C::DragStarted {}, moved(0, 0), C::DragEnded {}, moved(50, 50) }, { 30, 80 },
            { 290, 600 }, true, false, false },
        { "a new press does not reuse the last pointer", {},
            { C::DragStarted {}, moved(0, 0), C::DragEnded {}, C::DragStarted {}, moved(100, 100),
                moved(110, 100) },
            { 40, 80 }, { 290, 600 }, true, true, false },
        { "dragging wins when both flags are set", both_flags(), { moved(0, 0), moved(10, 10) },
            { 40, 90 }, { 290, 600 }, true, true, true },
        { "collapse keeps the stored size", {}, { C::ToggleCollapsed {} }, { 30, 80 }, { 290, 600 },
            false, false, false },
        { "collapsing twice expands again", {}, { C::ToggleCollapsed {}, C::ToggleCollapsed {} },
            { 30, 80 }, { 290, 600 }, true, false, false },
        { "top-level kinds are ignored here", {},
            { C::StartPressed {}, C::FlipBoardToggled { true }, C::TextChanged { "x" } },
            { 30, 80 }, { 290, 600 }, true, false, false },
        // The window is 1010 by 680: 48 pixels of the title bar stay inside it.
        { "dragged past the right edge stops with the title bar in reach", {},
            { C::DragStarted {}, moved(0, 0), moved(5000, 0) }, { 962, 80 }, { 290, 600 }, true,
            true, false },
        { "dragged past the left edge stops with the title bar in reach", {},
            { C::DragStarted {}, moved(0, 0), moved(-5000, 0) }, { -242, 80 }, { 290, 600 }, true,
            true, false },
        { "dragged above the window stops at the top", {},
            { C::DragStarted {}, moved(0, 0), moved(0, -5000) }, { 30, 0 }, { 290, 600 }, true,
            true, false },
        { "dragged below the window keeps the title bar inside", {},
            { C::DragStarted {}, moved(0, 0), moved(0, 5000) }, { 30, 644 }, { 290, 600 }, true,
            true, false },
        { "a collapsed panel is kept in by its collapsed width", {},
            { C::ToggleCollapsed {}, C::DragStarted {}, moved(0, 0), moved(-5000, 0) },
            { -112, 80 }, { 290, 600 }, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so no flag or pointer position leaks into the next one.
        ControlCenterState state = c.start;
        for (const C& message : c.messages)
            views::update_control_center(state, message);
        // EXPECT rather than ASSERT: a wrong position still lets the other fields and the
        // remaining cases report.
        EXPECT_EQ(state.position, c.position);
        EXPECT_EQ(state.size, c.size);
        EXPECT_EQ(state.expanded, c.expanded);
        EXPECT_EQ(state.dragging, c.dragging);
        EXPECT_EQ(state.resizing, c.resizing);
    }
}

// The limits are taken from the new window: 600 - 48 = 552 and 400 - 36 = 364.
TEST(ControlCenter, ASmallerWindowBringsThePanelBack)
{
    ControlCenterState state;
    state.position = { 900, 600 };
    views::fit_control_center(state, { 600, 400 });
    EXPECT_EQ(state.position, (toolkit::Point { 552, 364 }));
    EXPECT_EQ(state.window, (toolkit::Size { 600, 400 }));

    // A larger window leaves a panel that is inside alone.
    views::fit_control_center(state, { 2000, 1200 });
    // Growing the window does not bring back the earlier 900, 600: the corrected position has
    // replaced it.
    EXPECT_EQ(state.position, (toolkit::Point { 552, 364 }));
}

}
