// The setup page as drawn: the board's orientation, its labels and zones, and which palette
// cell and side button show as chosen.
#include <gtest/gtest.h>

#include <any>
#include "board/setup_editor.h"
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/setup_page.h"

namespace {
using toolkit::Color;
using toolkit::Node;

constexpr toolkit::Size window { 1280, 800 };

app::AppState editor_state()
{
    app::AppState state;
    state.setup_editor = board::new_setup_editor();
    return state;
}

// Goes through the whole tree and does not stop at a match, so containers nested in one another
// are each counted.
void containers_with(const Node& node, Color background, std::vector<const Node*>& found)
{
    // The pointer form of `any_cast` gives null for any other style type, and `*fn` rules out an
    // empty function, which would throw when called. The background exists only as the result of
    // that function, so it has to be run, and the comparison is exact: the colours in these tests
    // must equal the view's to the last digit.
    if (node.kind == toolkit::Kind::Container)
        if (auto* fn = std::any_cast<toolkit::ContainerStyleFn>(&node.style); fn && *fn)
            if ((*fn)(toolkit::Theme::light()).background == background)
                found.push_back(&node);
    for (const Node& child : node.children)
        containers_with(child, background, found);
}

class SetupPage : public ::testing::Test {
protected:
    toolkit::testing::Harness<app::SetupEditorMessage> ui { window };
    app::AppState state = editor_state();

    // Must be called after every change to `state` and before any lookup, or the lookup sees the
    // previous drawing.
    void show() { ui.show(views::setup_page(state)); }
    // Squares count from a1 along the rank, then upwards: 0 is a1, 7 is h1, 56 is a8. The id comes
    // from the editor's state, so a square is found the same way whichever side is at the bottom.
    toolkit::Rect zone(std::uint8_t square)
    {
        return ui.rect(ui.find_id(state.setup_editor.square_zones.at(square)));
    }
    std::vector<const Node*> cells(Color background)
    {
        std::vector<const Node*> found;
        containers_with(ui.root(), background, found);
        return found;
    }
    // The texts in the order they stand from top to bottom (or left to right).
    std::vector<float> ys(const std::vector<std::string>& texts)
    {
        std::vector<float> at;
        for (const std::string& t : texts)
            at.push_back(ui.rect(ui.find_text(t)).center().y);
        return at;
    }
};

TEST_F(SetupPage, BoardRunsFromWhitesSideOrFlippedFromBlacks)
{
    for (bool flipped : { false, true }) {
        SCOPED_TRACE(flipped);
        state.setup_editor.flipped = flipped;
        show();
        toolkit::Rect a1 = zone(0), h1 = zone(7), a8 = zone(56);
        EXPECT_EQ(a1.w, 60);
        EXPECT_EQ(a1.h, 60);
        // a1 at the bottom left, or the top right when flipped.
        EXPECT_EQ(a1.x < h1.x, !flipped);
        // Screen y grows downwards, so a1 below a8 means the larger y. Comparing with `!flipped`
        // checks both orientations in one line.
        EXPECT_EQ(a1.y > a8.y, !flipped);
        // Rank labels stand in rows with the squares; file letters under their columns.
        EXPECT_FLOAT_EQ(ui.rect(ui.find_text("1")).center().y, a1.center().y);
        EXPECT_FLOAT_EQ(ui.rect(ui.find_text("8")).center().y, a8.center().y);
        EXPECT_FLOAT_EQ(ui.rect(ui.find_text("a")).center().x, a1.center().x);
        EXPECT_FLOAT_EQ(ui.rect(ui.find_text("h")).center().x, h1.center().x);
        // Colours stay with the squares: a1 dark, h1 light.
        auto dark = cells(Color::rgb(0.46f, 0.58f, 0.33f));
        auto light = cells(Color::rgb(0.93f, 0.93f, 0.82f));
        // Exactly half the board each. The exact counts also mean that no other container on the
        // page uses either square colour.
        EXPECT_EQ(dark.size(), 32u);
        EXPECT_EQ(light.size(), 32u);
        // Compares addresses, so the node carrying the zone's id must be the very container that
        // is painted, not one inside or around it.
        auto holds = [](const std::vector<const Node*>& list, const Node& n) {
            return std::find(list.begin(), list.end(), &n) != list.end();
        };
        EXPECT_TRUE(holds(dark, ui.find_id(state.setup_editor.square_zones.at(0))));
        EXPECT_TRUE(holds(light, ui.find_id(state.setup_editor.square_zones.at(7))));
    }
}

TEST_F(SetupPage, AnEmptyBoardKeepsItsZonesAndLabels)
{
    state.setup_editor.pieces.clear();
    show();
    // Goes through all 64 squares because a square without a piece must still be drawn at full
    // size and keep its id.
    for (std::uint8_t square = 0; square < 64; ++square)
        EXPECT_EQ(zone(square).w, 60);
    for (const char* label : { "1", "8", "a", "h" })
        EXPECT_TRUE(ui.has_text(label));
}

TEST_F(SetupPage, OnlyTheChosenPaletteCellShowsAsSelected)
{
    const Color chosen = Color::rgb(0.4f, 0.8f, 0.4f);
    const Color eraser_on = Color::rgb(0.9f, 0.3f, 0.3f);
    // The black queen: the second cell of the second row.
    state.setup_editor.selected_kind = 4;
    state.setup_editor.selected_color = 1;
    show();
    auto selected = cells(chosen);
    // Stops the test unless there is exactly one match, as `selected[0]` is used next.
    ASSERT_EQ(selected.size(), 1u);
    toolkit::Rect cell = ui.rect(*selected[0]);
    EXPECT_EQ(cell.w, 50);
    std::vector<const Node*> all = cells(Color::rgb(0.95f, 0.95f, 0.95f));
    // The palette has two rows of six. One cell wears the highlight, which leaves 11 in the plain
    // colour.
    ASSERT_EQ(all.size(), 11u);
    float left = cell.x, top = cell.y;
    int left_of = 0, above = 0;
    for (const Node* n : all) {
        toolkit::Rect r = ui.rect(*n);
        // Each comparison adds 0 or 1. Kind 4 sits second in its row, so cells do not follow the
        // numbering of the kinds, and the position has to be counted from the drawing.
        left_of += r.y == top && r.x < left;
        above += r.y < top;
    }
    EXPECT_EQ(left_of, 1); // the king before it
    EXPECT_EQ(above, 6); // the white row
    EXPECT_TRUE(cells(eraser_on).empty());

    // The eraser: no piece highlighted, the eraser red with white text.
    state.setup_editor.selected_color = 2;
    // `selected_kind` is still 4 here, so the colour value 2 alone has to switch every piece cell
    // off and the eraser on.
    show();
    EXPECT_TRUE(cells(chosen).empty());
    EXPECT_EQ(cells(eraser_on).size(), 1u);
    EXPECT_EQ(ui.find_text("🗑 Eraser (Delete Piece)").color, toolkit::white);
}

TEST_F(SetupPage, TheSideToMoveButtonShowsTheChoice)
{
    // 0 is White and 1 is Black. The stray value 7 must show as White, so exactly one of the two
    // buttons looks chosen whatever the number.
    for (std::uint8_t side : { 0, 1, 7 }) {
        // Converted to `int` because a `std::uint8_t` would be printed as a character.
        SCOPED_TRACE(int(side));
        state.setup_editor.side_to_move = side;
        show();
        const bool black = side == 1;
        EXPECT_EQ(ui.find_text("⚪ White").color, black ? toolkit::black : toolkit::white);
        EXPECT_EQ(ui.find_text("⚫ Black").color, black ? toolkit::white : toolkit::black);
    }
}

TEST_F(SetupPage, ButtonsSendTheEditorsCommands)
{
    // One drawing serves all the clicks below: the messages are only returned, so Clear or Cancel
    // changes nothing for the next button.
    show();
    using M = app::SetupEditorMessage;
    auto sent = [&](const char* label) {
        auto messages = ui.click(ui.find_text(label));
        // A fatal assertion cannot be used here because the lambda returns a value. The check only
        // records the failure, and the next line falls back to a default message instead of
        // indexing an empty list.
        EXPECT_EQ(messages.size(), 1u) << label;
        return messages.empty() ? M {} : messages[0];
    };
    EXPECT_TRUE(std::holds_alternative<M::Flip>(sent("🔄 Flip").kind));
    EXPECT_TRUE(std::holds_alternative<M::Reset>(sent("🔄 Reset").kind));
    EXPECT_TRUE(std::holds_alternative<M::Clear>(sent("❌ Clear").kind));
    EXPECT_TRUE(std::holds_alternative<M::Cancel>(sent("Cancel").kind));
    EXPECT_TRUE(std::holds_alternative<M::Apply>(sent("✅ Apply").kind));
    auto black = sent("⚫ Black");
    // Checked before `std::get`, which throws when the variant holds something else.
    ASSERT_TRUE(std::holds_alternative<M::SideToMoveSelected>(black.kind));
    EXPECT_EQ(std::get<M::SideToMoveSelected>(black.kind).colour, 1);
    auto eraser = sent("🗑 Eraser (Delete Piece)");
    ASSERT_TRUE(std::holds_alternative<M::PaletteSelected>(eraser.kind));
    // The eraser has no command of its own: it is a palette choice with colour 2, the value that
    // the state uses for it too.
    EXPECT_EQ(std::get<M::PaletteSelected>(eraser.kind).colour, 2);
}

}
