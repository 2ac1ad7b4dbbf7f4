// The main screen fits every window from its minimum size on: the mode bar's radios do not
// overlap one another or reach into the right column, and the right column and the board column
// stay inside the window, also in tall and wide windows and with every panel switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/main_view.h"
#include "views/root_view.h"

namespace {

using app::Message;

struct Layout {
    toolkit::Rect side, radios[5], right;
    float board_bottom = 0;
    float label_widths[5] {};
};

const char* const modes[] = { "Puzzle", "Classroom", "Engine", "Training", "Course" };

Layout lay_out(toolkit::Size window, bool eval_bar, bool coordinates)
{
    app::AppState state;
    state.db_present = true;
    state.view_flags.eval_bar = eval_bar;
    state.settings_tab.show_coordinates = coordinates;
    toolkit::testing::Harness<Message> ui(window);
    ui.show(views::root_view(state));
    Layout l;
    l.side = ui.rect(ui.enclosing(ui.find_text("Both Sides"), toolkit::Kind::PickList));
    for (int i = 0; i < 5; ++i) {
        const toolkit::Node& radio = ui.find_text(modes[i]);
        l.radios[i] = ui.rect(radio);
        l.label_widths[i] = radio.widget_size + radio.spacing + radio.lines.at(0).width;
    }
    l.right = ui.rect(ui.find_text("🌐 Puzzles DB"));
    for (const toolkit::Rect& r : l.radios)
        l.board_bottom = std::max(l.board_bottom, r.bottom());
    return l;
}

TEST(WindowFit, MainScreenFitsFromTheMinimumSizeOn)
{
    std::filesystem::current_path(TNK_SOURCE_DIR "/data");
    const toolkit::Size min = views::minimum_window_size;
    const toolkit::Size sizes[] = { min, { 1010, 680 }, { min.width, 1000 }, { 1010, 1200 },
        { 1920, 1080 }, { 2400, 700 } };
    for (toolkit::Size size : sizes)
        for (bool eval_bar : { true, false })
            for (bool coordinates : { false, true }) {
                SCOPED_TRACE(std::to_string(int(size.width)) + "x"
                    + std::to_string(int(size.height)) + (eval_bar ? " eval bar" : "")
                    + (coordinates ? " coordinates" : ""));
                Layout l = lay_out(size, eval_bar, coordinates);
                // Each radio's label ends before the next control, the last before the right
                // column's panel.
                float ends = l.side.right();
                for (int i = 0; i < 5; ++i) {
                    EXPECT_GE(l.radios[i].x, ends - 0.5f) << modes[i];
                    ends = l.radios[i].x + l.label_widths[i];
                }
                EXPECT_LE(ends, l.right.x) << "the mode bar reaches into the right column";
                EXPECT_LE(l.right.right(), size.width) << "the right column is cut off";
                EXPECT_LE(l.board_bottom, size.height) << "the mode bar is below the window";
            }
}

TEST(WindowFit, ModeBarIsNoWiderThanTheColumnKeepsForIt)
{
    std::filesystem::current_path(TNK_SOURCE_DIR "/data");
    // In a large window nothing squeezes the bar: its own width.
    Layout l = lay_out({ 2400, 1400 }, false, false);
    float width = l.radios[4].x + l.label_widths[4] - l.side.x;
    EXPECT_LE(width, views::mode_bar_width);
    EXPECT_GT(width, views::mode_bar_width - 20); // and the room kept is not much more
}

}
