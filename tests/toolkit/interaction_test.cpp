/*
 * Drives views through a headless harness as a user would, by clicking, dragging, typing and
 * moving the pointer, and compares the messages that come back. A test shows a view, finds a node
 * by its text or id, and passes it or a point to an input call, which returns what was sent.
 * Messages are mostly plain strings, so content and order are checked in one comparison. Nothing
 * applies a message to the view: it keeps its values until the test shows another one, and several
 * expectations below rest on that.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include "toolkit/element.h"
#include "toolkit/testing.h"

using namespace toolkit;
using Ui = toolkit::testing::Harness<std::string>;
using Sent = std::vector<std::string>;
using E = Element<std::string>;

namespace {

// Makes a std::string, the message type of these views, out of a literal.
std::string said(std::string text)
{
    return text;
}

// Puts a drop into one comparable string, such as "drop 130,20 [board,sq2]". The zone ids keep the
// order the drop lists them in, and a drop over no zone gives empty brackets.
std::string describe(const Drop& drop)
{
    std::string zones;
    for (const DropZone& zone : drop.zones)
        zones += (zones.empty() ? "" : ",") + zone.id;
    return fmt::format("drop {},{} [{}]", drop.point.x, drop.point.y, zones);
}

}

TEST(Interaction, ClickingAButtonSendsItsMessageOnce)
{
    Ui ui;
    ui.show(E(column(button(text("Search")).on_press(said("search")), button(text("Disabled")))));
    EXPECT_EQ(ui.click(ui.find_text("Search")), (Sent { "search" }));
    // A further frame without input must not repeat the click.
    EXPECT_TRUE(ui.frame().empty());
    // A button without a message is drawn and sends nothing.
    EXPECT_TRUE(ui.click(ui.find_text("Disabled")).empty());
}

TEST(Interaction, AClickCountsOnlyWhenItEndsOnTheButtonItBeganOn)
{
    Ui ui;
    ui.show(E(row(button(text("A")).on_press(said("a")), space(50, 10),
        button(text("B")).on_press(said("b")))));
    // The centres are taken before any input. The first drag below ends on the other button and
    // the second ends 300 below B, on no button at all, so neither counts as a click.
    Point a = ui.rect(ui.find_text("A")).center(), b = ui.rect(ui.find_text("B")).center();
    EXPECT_TRUE(ui.drag(a, b).empty());
    EXPECT_TRUE(ui.drag(b, { b.x, b.y + 300 }).empty());
}

TEST(Interaction, DraggingBelowFivePixelsIsAClickAndBeyondADrop)
{
    Ui ui({ 400, 200 });
    auto square = [](int n, Element<std::string> content) {
        return E(container(std::move(content)).width(50).height(50).id(fmt::format("sq{}", n)));
    };
    ui.show(E(row(square(0,
                      draggable(space(50, 50).id("piece"))
                          .on_press(said("pressed"))
                          .on_drop([](const Drop& drop) { return describe(drop); })),
        square(1, E(space(50, 50))), square(2, E(space(50, 50))))
                  .id("board")));
    // The squares lie side by side from x = 0, each 50 wide, so the piece's centre is (25, 25) and
    // the board ends at x = 150.
    Point start = ui.rect(ui.find_id("piece")).center();
    // A move of 4 pixels stays under the threshold, so only the press is reported.
    EXPECT_EQ(ui.drag(start, { start.x + 4, start.y }), (Sent { "pressed" }));
    // The press is sent before it is known whether a drag follows, so it comes ahead of the drop.
    // The point (130, 20) lies in sq2, which covers x from 100 to 150, and in the board around it;
    // the outer zone is listed first.
    EXPECT_EQ(ui.drag(start, { 130, 20 }), (Sent { "pressed", "drop 130,20 [board,sq2]" }));
    // A drop beyond the board is still sent, with no zones, so the receiver has to handle an empty
    // list.
    EXPECT_EQ(ui.drag(start, { 300, 20 }), (Sent { "pressed", "drop 300,20 []" }));
}

TEST(Interaction, ADraggableReleasedBeforeTheDragClicksAndACopyStaysInPlace)
{
    Ui ui({ 400, 200 });
    // The wrapper comes in as `make`, so the moving and the copying piece share the same content
    // and handlers. The red background matters for the vertex counts below: bare space has nothing
    // to draw.
    auto piece = [](const char* id, auto make) {
        return make(container(space(40, 40)).id(id).style([](const toolkit::Theme&) {
            toolkit::ContainerStyle style;
            style.background = toolkit::Color::rgb(1, 0, 0);
            return style;
        }))
            .on_release(std::string("clicked ") + id)
            .on_drop([](const Drop& drop) { return describe(drop); });
    };
    ui.show(E(row(piece("moved", [](auto c) { return draggable(std::move(c)); }), space(60, 40),
        piece("copied", [](auto c) { return draggable_copy(std::move(c)); }))));
    Point moved = ui.rect(ui.find_id("moved")).center();
    Point copied = ui.rect(ui.find_id("copied")).center();
    // With on_release in place of on_press, a short drag reports the click and a long one reports
    // only the drop, so one gesture never sends both.
    EXPECT_EQ(ui.drag(moved, { moved.x + 4, moved.y }), (Sent { "clicked moved" }));
    EXPECT_EQ(ui.drag(moved, { 300, 150 }), (Sent { "drop 300,150 []" }));

    // Mid-drag: the moved piece leaves its place, the copied one stays drawn there too.
    auto drawn_mid_drag = [&](Point from) {
        ui.press(from);
        ui.move({ 300, 150 });
        // The count has to be read before the release, which ends the drag and puts the piece
        // back.
        int vertices = ui.headless().drawn_vertices();
        ui.release({ 300, 150 });
        return vertices;
    };
    ui.frame();
    // The baseline is taken with nothing held. A moved piece is still drawn once, only elsewhere,
    // so its count stays equal; a copied piece is drawn twice, so its count grows.
    int at_rest = ui.headless().drawn_vertices();
    EXPECT_EQ(drawn_mid_drag(moved), at_rest);
    EXPECT_GT(drawn_mid_drag(copied), at_rest);
}

TEST(Interaction, AZoneQueryFindsTheZonesADropFindsKeptToTheIdsAsked)
{
    Ui ui({ 400, 200 });
    auto square = [](int n) {
        return E(container(space(50, 50)).width(50).height(50).id(fmt::format("sq{}", n)));
    };
    ui.show(E(row(square(0), square(1), square(2)).id("board")));
    // Joins the ids found into one message. When no zone matches, the result is an empty string,
    // which is still a message.
    auto zone_ids = [](const runtime::WindowReply& reply) {
        std::string ids;
        for (const runtime::Zone& zone : std::get<runtime::Zones>(reply))
            ids += (ids.empty() ? "" : ",") + zone.id;
        return ids;
    };
    auto ask = [&](float x, float y, std::vector<std::string> ids) {
        return ui.perform(runtime::Task<std::string>::window(
            runtime::window_action::FindZones { x, y, std::move(ids) }, zone_ids));
    };
    // An empty id list means no filter, so the query finds the same zones as a drop at this point
    // would.
    EXPECT_EQ(ask(130, 20, {}), (Sent { "board,sq2" }));
    // The filter only narrows the result: sq1 is asked for but does not lie under the point, and
    // the unknown id "piece" is ignored.
    EXPECT_EQ(ask(130, 20, { "sq2", "sq1", "piece" }), (Sent { "sq2" }));
    // The point lies in sq0, which was not asked for. The callback still runs on the empty reply,
    // so one empty message is expected rather than none.
    EXPECT_EQ(ask(20, 20, { "sq2", "sq1" }), (Sent { "" }));
    EXPECT_EQ(ask(300, 20, {}), (Sent { "" }));

    // Asking the surface directly also shows the zone's rectangle. The point (60, 49) is just
    // inside the bottom edge of sq1, which covers x from 50 to 100 and y from 0 to 50.
    runtime::Zones zones = find_zones(ui.surface(), { 60, 49, { "sq1" } });
    EXPECT_EQ(zones, (runtime::Zones { { "sq1", 50, 0, 50, 50 } }));
}

TEST(Interaction, ADraggedElementFollowsThePointerUntilItIsDropped)
{
    Ui ui({ 400, 200 });
    Drop dropped;
    ui.show(E(draggable(space(40, 40)).on_drop([&](const Drop& drop) {
        dropped = drop;
        return std::string("dropped");
    })));
    EXPECT_FALSE(ui.surface().animating());
    ui.press({ 20, 20 });
    ui.move({ 100, 60 });
    // While a drag is on, the surface reports that it is animating; at rest, before the press, it
    // did not.
    EXPECT_TRUE(ui.surface().animating());
    EXPECT_EQ(ui.release({ 100, 60 }), (Sent { "dropped" }));
    // The grip is kept: the press was 20 in from the element's corner on both axes, so with the
    // pointer at (100, 60) the corner is at (80, 40).
    EXPECT_EQ(dropped.rect, (Rect { 80, 40, 40, 40 }));
}

TEST(Interaction, MouseAreasReportRightButtonAndPointerEntry)
{
    Ui ui({ 400, 200 });
    // The button has no padding, so a cell is exactly 50 by 50: "a" covers x from 0 to 50, "b"
    // from 50 to 100, and the spacer after them belongs to no area.
    auto cell = [](const char* name) {
        return mouse_area(button(space(50, 50)).on_press(fmt::format("click {}", name)).padding(0))
            .on_right_press(fmt::format("right {}", name))
            .on_right_release(fmt::format("up {}", name))
            .on_enter(fmt::format("enter {}", name))
            .on_press(fmt::format("area press {}", name));
    };
    ui.show(E(row(cell("a"), cell("b"), space(100, 50))));
    EXPECT_EQ(ui.move({ 25, 25 }), (Sent { "enter a" }));
    EXPECT_TRUE(ui.move({ 30, 25 }).empty()) << "entering is reported once";
    // The button takes the left press; the area around it never sees it.
    EXPECT_EQ(ui.click({ 25, 25 }), (Sent { "click a" }));
    // Right press on one, through the other, release on the other.
    Sent sent = ui.right_press({ 25, 25 });
    for (std::string m : ui.move({ 75, 25 }))
        sent.push_back(m);
    for (std::string m : ui.right_release({ 75, 25 }))
        sent.push_back(m);
    // The release goes to the area under the pointer, not to the one that was pressed, so "up b"
    // arrives and "up a" does not.
    EXPECT_EQ(sent, (Sent { "right a", "enter b", "up b" }));
    // A release beside the areas reports nothing.
    ui.right_press({ 75, 25 });
    EXPECT_TRUE(ui.right_release({ 150, 25 }).empty());
}

TEST(Interaction, AMouseAreaReleaseNeedsNoPressOnItself)
{
    Ui ui({ 400, 200 });
    ui.show(E(mouse_area(text("Title")).on_press(said("drag")).on_release(said("end"))));
    // No button inside takes the left press here, so the area gets both halves of the click and
    // reports them in order.
    EXPECT_EQ(ui.click(ui.find_text("Title")), (Sent { "drag", "end" }));
}

TEST(Interaction, TypingIntoATextInputSendsTheWholeText)
{
    Ui ui;
    std::string value = "Ab";
    ui.show(E(column(text_input("Name", value)
                         .on_input([](std::string t) { return "name " + t; })
                         .on_submit(said("submit")),
        text_input("Fixed", "read only"),
        text_input("Secret", "").secure().on_input([](std::string t) { return "secret " + t; }))));
    Sent sent = ui.type(ui.find_text("Ab"), "cd");
    // The typed text goes in at the end of the value, and one message carries the whole new text,
    // not the piece added.
    EXPECT_EQ(sent, (Sent { "name Abcd" }));
    // No target is named: the key goes to the box that kept the focus from the typing above.
    EXPECT_EQ(ui.key(ImGuiKey_Enter), (Sent { "submit" }));
    // A box without on_input is read only.
    EXPECT_TRUE(ui.type(ui.find_text("read only"), "x").empty());
    // The box is empty, so it is found by its placeholder. The message carries the real text,
    // although the box is a secure one.
    EXPECT_EQ(ui.type(ui.find_text("Secret"), "pw"), (Sent { "secret pw" }));
    // Backspace edits the value the view gives, and a long value takes the typing at its end.
    ui.show(E(text_input("", "abc").on_input([](std::string t) { return t; })));
    // Typing nothing only gives the box the focus, which the Backspace on the next line needs.
    EXPECT_TRUE(ui.type(ui.find_text("abc"), "").empty());
    EXPECT_EQ(ui.key(ImGuiKey_Backspace), (Sent { "ab" }));
    std::string long_value(200, 'a');
    ui.show(E(text_input("", long_value).on_input([](std::string t) { return t; }).width(100)));
    EXPECT_EQ(ui.type(ui.find_text(long_value), "b"), (Sent { long_value + "b" }));
}

TEST(Interaction, TypingIntoATextEditorKeepsItsLines)
{
    Ui ui({ 400, 300 });
    ui.show(E(
        text_editor("1. e4 e5\n").on_input([](std::string t) { return t; }).height(120).id("pgn")));
    // The value ends in a line break, so text added at its end starts the second line, and the
    // break must survive in the message.
    EXPECT_EQ(ui.type(ui.find_id("pgn"), "2. Nf3"), (Sent { "1. e4 e5\n2. Nf3" }));
}

TEST(Interaction, ATooltipShowsWhileThePointerIsOverItsContent)
{
    Ui ui({ 400, 300 });
    ui.show(E(column(space(10, 100),
        tooltip(button(text("Hint")).on_press(said("hint")),
            container(text("Shows the expected move")).padding(4)))));
    // The pointer is parked far from the button first, so that the baseline count is taken without
    // the tooltip.
    ui.move({ 390, 290 });
    int without = ui.headless().drawn_vertices();
    EXPECT_FALSE(ui.surface().animating());
    ui.move(ui.find_text("Hint"));
    EXPECT_TRUE(ui.surface().animating());
    // A margin of 40 vertices asks for more than a slight change in the button's own look.
    EXPECT_GT(ui.headless().drawn_vertices(), without + 40);
    // The tooltip must not get in the way of the click on the button it wraps.
    EXPECT_EQ(ui.click(ui.find_text("Hint")), (Sent { "hint" }));
}

TEST(Interaction, ATextInputShowsTheValueItIsGiven)
{
    // The view's value wins over what ImGui keeps while the box has the focus: an update
    // that refuses an edit puts the old text back.
    Ui ui;
    auto view = [](const std::string& value) {
        return E(text_input("", value).on_input([](std::string t) { return t; }).id("box"));
    };
    ui.show(view("12"));
    EXPECT_EQ(ui.type(ui.find_id("box"), "x"), (Sent { "12x" }));
    // Showing "12" again plays the part of an update that refused the "x".
    ui.show(view("12"));
    // The box still has the focus, so no target is named. Had the refused text survived, this
    // would give "12x3".
    EXPECT_EQ(ui.type("3"), (Sent { "123" }));
}

TEST(Interaction, ChoosingAPickListOptionSendsIt)
{
    Ui ui({ 600, 400 });
    std::vector<std::string> sides { "White", "Black", "Both Sides" };
    ui.show(E(column(
        pick_list(sides, std::optional<std::string>(), [](std::string s) { return "side " + s; })
            .placeholder("Select Side")
            .padding(5)
            .id("side"),
        button(text("Other")).on_press(said("other")))));
    // With no option selected the list shows its placeholder, which is what the test finds it by.
    // Choosing also has to close the menu, as the next line checks.
    EXPECT_EQ(ui.choose(ui.find_text("Select Side"), "Black"), (Sent { "side Black" }));
    EXPECT_EQ(ui.surface().open_menu(), nullptr);
    // A press outside an open menu closes it and sends nothing for the menu.
    ui.click(ui.find_id("side"));
    // The click above must really have opened the menu, or the closing below would prove nothing.
    ASSERT_NE(ui.surface().open_menu(), nullptr);
    EXPECT_TRUE(ui.click({ 500, 350 }).empty());
    EXPECT_EQ(ui.surface().open_menu(), nullptr);
}

TEST(Interaction, ALongPickListScrollsToItsOption)
{
    Ui ui({ 600, 400 });
    std::vector<int> numbers;
    for (int i = 0; i < 70; ++i)
        numbers.push_back(i);
    // The first function makes the message and the second the label. They differ in their capital
    // letter, so the result shows that the right one was used for each.
    ui.show(E(pick_list(
        numbers, std::optional<int>(3), [](int n) { return fmt::format("theme {}", n); },
        [](int n) { return fmt::format("Theme {}", n); })));
    // While the menu is closed, the selected option's label is the text on the list. Option 64 of
    // 70 lies far down the menu, so it has to be scrolled to before it can be clicked.
    EXPECT_EQ(ui.choose(ui.find_text("Theme 3"), "Theme 64"), (Sent { "theme 64" }));
}

TEST(Interaction, SlidersTogglersCheckboxesAndRadiosSendTheirNewValues)
{
    Ui ui({ 400, 300 });
    ui.show(E(column(slider(0, 100, 50, [](int v) { return fmt::format("slider {}", v); })
                         .width(216)
                         .id("slider"),
        toggler(false)
            .on_toggle([](bool on) { return fmt::format("toggler {}", on); })
            .id("toggler"),
        checkbox("Check", true).on_toggle([](bool on) { return fmt::format("check {}", on); }),
        row(radio(
                "One", 1, std::optional<int>(2), [](int v) { return fmt::format("radio {}", v); }),
            radio("Two", 2, std::optional<int>(2),
                [](int v) { return fmt::format("radio {}", v); })))));
    // At a width of 216 the rail is 200 px long for 100 values, so a value takes 2 px and a press
    // 150 px along it gives 75.
    Rect s = ui.rect(ui.find_id("slider"));
    // The rail runs from 8 px inside the left end to 8 px inside the right end.
    EXPECT_EQ(ui.click({ s.x + 8, s.center().y }), (Sent { "slider 0" }));
    EXPECT_EQ(ui.click({ s.x + 8 + 150, s.center().y }), (Sent { "slider 75" }));
    // Dragging reports each new value; beyond the end the value stays at the maximum.
    Sent dragged = ui.drag({ s.x + 8 + 50, s.center().y }, { s.right() + 50, s.center().y }, 2);
    // The drag starts 50 px along the rail, at 25. It ends 258 px along, so the halfway step is at
    // 154 px, giving 77, and the last is held at 100.
    EXPECT_EQ(dragged, (Sent { "slider 25", "slider 77", "slider 100" }));
    // A press on the value the slider already shows sends nothing.
    EXPECT_TRUE(ui.click({ s.x + 8 + 100, s.center().y }).empty());
    // The new value is the opposite of the one the view gives: off here becomes true, and the
    // ticked checkbox below becomes false.
    EXPECT_EQ(ui.click(ui.find_id("toggler")), (Sent { "toggler true" }));
    EXPECT_EQ(ui.click(ui.find_text("Check")), (Sent { "check false" }));
    EXPECT_EQ(ui.click(ui.find_text("One")), (Sent { "radio 1" }));
    // The flag marks the chosen radio. Clicking "One" sent a message but did not change the view,
    // so "Two", which matches the given 2, stays chosen.
    EXPECT_TRUE(ui.find_text("Two").flag);
}

TEST(Interaction, MappedAndResponsiveContentSendOuterMessages)
{
    struct Inner {
        int n;
    };
    // Inner is not the message type of this view, so these elements can only join it through map,
    // which turns Inner { 1 } into "wrapped 1".
    Ui ui({ 400, 300 });
    auto inner = [](int n) {
        return Element<Inner>(button(text(fmt::format("inner {}", n))).on_press(Inner { n }));
    };
    auto outer = [](Inner i) { return fmt::format("wrapped {}", i.n); };
    ui.show(E(column(button(text("plain")).on_press(said("plain")), inner(1).map(outer),
        responsive([&](Size size) {
            // This content is built from the size it is given, later than the rest of the view. It
            // uses `inner` and `outer` by reference, so both must live as long as frames are run.
            return E(column(
                button(text(fmt::format("wide {}", size.width))).on_press(said("responsive")),
                inner(2).map(outer)));
        }))));
    EXPECT_EQ(ui.click(ui.find_text("inner 1")), (Sent { "wrapped 1" }));
    // This button is mapped inside the responsive part, so its message passes through both layers
    // and must be wrapped exactly once.
    EXPECT_EQ(ui.click(ui.find_text("inner 2")), (Sent { "wrapped 2" }));
    // The label itself proves that the full window width of 400 reached the function.
    EXPECT_EQ(ui.click(ui.find_text("wide 400")), (Sent { "responsive" }));
    EXPECT_EQ(ui.click(ui.find_text("plain")), (Sent { "plain" }));
}

TEST(Interaction, AButtonDeepInARowSendsItsOwnRowsMessage)
{
    // Each row's button sits below the row, a container and a mouse area, so the renumbering of
    // each row's makers lies on its ancestors, not on the button.
    auto row_of = [](std::size_t i) {
        std::string n = std::to_string(i);
        return E(row(text("game " + n),
                     container(mouse_area(button(text("open " + n)).on_press("open " + n))
                                   .on_enter("enter " + n))
                         .padding(2)))
            .height(30);
    };
    // The button above the rows has a message of its own, so a row's messages do not start at the
    // first place in the view.
    auto eager = [&] {
        std::vector<E> rows;
        for (std::size_t i = 0; i < 6; ++i)
            rows.push_back(row_of(i));
        return E(column(button(text("top")).on_press(said("top")), column(std::move(rows))));
    };
    auto lazy = [&] {
        // The same rows, built on demand: the column is told there are 6, each 30 high, which has
        // to agree with the height row_of sets.
        return E(column(button(text("top")).on_press(said("top")),
            scrollable(lazy_column(6, 30, row_of)).height(fill)));
    };
    for (auto build : { std::function<E()>(eager), std::function<E()>(lazy) }) {
        Ui ui({ 400, 300 });
        ui.show(build());
        // The first, second and last rows are tried, so a number that is off by one or stuck at
        // the first row would show.
        for (std::string n : { "0", "1", "5" }) {
            SCOPED_TRACE(n);
            const Node& open = ui.find_text("open " + n);
            // Moving there first takes the enter message out of the way, so the click that follows
            // returns only the button's own.
            EXPECT_EQ(ui.move(open), (Sent { "enter " + n }));
            EXPECT_EQ(ui.click(open), (Sent { "open " + n }));
        }
        EXPECT_EQ(ui.click(ui.find_text("top")), (Sent { "top" }));
    }
}

TEST(Interaction, ATopLayerTakesThePointerOnlyWhereItShowsSomething)
{
    Ui ui({ 400, 300 });
    auto panel = container(button(text("Panel")).on_press(said("panel")))
                     .style([](const Theme&) {
                         return ContainerStyle { .background = Color::rgb(0.2f, 0.2f, 0.2f) };
                     })
                     .padding(20);
    // The outer container of the top layer fills the whole window but draws nothing, so it must
    // let the pointer through; only the panel inside it has a background.
    ui.show(E(stack(column(button(text("Below")).on_press(said("below")).width(fill).height(100),
                        button(text("Further")).on_press(said("further")).width(fill).height(100)),
        container(std::move(panel)).padding({ 120, 0, 0, 100 }).width(fill).height(fill))));
    EXPECT_EQ(ui.click({ 50, 50 }), (Sent { "below" }));
    EXPECT_EQ(ui.click(ui.find_text("Panel")), (Sent { "panel" }));
    // The panel's own background covers the button beneath it.
    Rect panel_rect = ui.rect(ui.enclosing(ui.find_text("Panel"), Kind::Button));
    // 10 px outside the button is still within the panel's padding of 20, so the press lands on
    // the background: it sends nothing itself and must not reach the button below.
    EXPECT_TRUE(ui.click({ panel_rect.x - 10, panel_rect.y - 10 }).empty());
    // This point is level with the panel but left of it, where the top layer shows nothing.
    EXPECT_EQ(ui.click({ 50, 150 }), (Sent { "further" }));
}

TEST(Interaction, OutsideTextIsNeverReadAsAFormat)
{
    Ui ui;
    // Mixes printf conversions, of which %n would even write to memory, with the ## and ### marks
    // that ImGui reads as the start of an id in a label.
    std::string hostile = "%s%s%n %x ##id ###x";
    ui.show(E(column(text(hostile), button(text(hostile + " b")).on_press(said("pressed")),
        text_input(hostile, "").on_input([](std::string t) { return t; }),
        pick_list(std::vector<std::string> { hostile }, std::optional<std::string>(hostile),
            [](std::string s) { return s; }))));
    EXPECT_EQ(ui.click(ui.find_text(hostile + " b")), (Sent { "pressed" }));
    // Broken UTF-8 and odd characters draw as replacement glyphs and never stop the frame.
    const char raw[] = "\xff\xfe\xc3 \xe2\x82 end\0 nul";
    // The length is given because the text holds a zero byte, at which a plain conversion would
    // stop; the 1 taken off is the literal's own terminator. A complete four-byte character
    // follows the broken ones.
    std::string broken = std::string(raw, sizeof raw - 1) + "\xf0\x9f\x93\xa5";
    Ui other;
    other.show(E(column(text(broken), button(text(broken)).on_press(said("broken")).id("b"),
        text_input(broken, broken))));
    // Several nodes carry the same broken text, so the button is found by its id.
    EXPECT_EQ(other.click(other.find_id("b")), (Sent { "broken" }));
    // This goes back to the first harness. The bare text occurs there as the label, the input's
    // placeholder and the pick list's choice, so index 1 is the input, and "%d" must come back
    // unchanged.
    EXPECT_EQ(ui.type(*ui.find_all_text(hostile).at(1), "%d"), (Sent { "%d" }));
}
