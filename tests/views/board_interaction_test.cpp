// The board's gestures in a headless window: clicks, drags and right-button arrows.
#include <gtest/gtest.h>

#include "model/state.h"
#include "toolkit/testing.h"
#include "views/main_view.h"
#include "views/piece_images.h"
#include "views/window_theme.h"

namespace {

using app::Message;

// Squares count from a1 = 0 along each rank, so e2 is 1 * 8 + 4 = 12. Each square's id is set to
// that number as text, which is what lets the tests look up a square with find_id("12"). A
// puzzle_side of 1 is enough to turn the board.
app::AppState board_state(bool flipped)
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    state.puzzle_side = flipped ? 1 : 0;
    state.piece_images = views::load_piece_images(app::PieceTheme::Cburnett);
    for (std::uint8_t sq = 0; sq < 64; ++sq)
        state.square_ids[sq] = std::to_string(sq);
    return state;
}

// Picks the messages of one kind out of everything a gesture sent, in the order sent, so a test
// can count them without minding unrelated messages.
template <typename Kind> std::vector<Kind> only(const std::vector<Message>& sent)
{
    std::vector<Kind> found;
    for (const Message& m : sent)
        if (auto* k = std::get_if<Kind>(&m.kind))
            found.push_back(*k);
    return found;
}

// The harness is as large as the area given to board_column, and GoogleTest builds a new fixture
// for each test, so no pointer or button state carries over.
class Board : public ::testing::Test {
protected:
    toolkit::testing::Harness<Message> ui { { 1010, 680 },
        views::window_theme(app::BoardTheme::Blue) };
    void show(const app::AppState& state) { ui.show(views::board_column(state, { 1010, 680 })); }
};

TEST_F(Board, ClickSendsTheSquareInBothOrientations)
{
    for (bool flipped : { false, true }) {
        app::AppState state = board_state(flipped);
        show(state);
        toolkit::Rect board = ui.rect(ui.find_id("board"));
        // Coordinates are off in board_state, so the board's rect is exactly eight squares wide
        // and an eighth of it is one square.
        float s = board.w / 8;
        // The top-left corner square: a8 normally, h1 when flipped; and an empty one below it.
        auto clicked = only<Message::SquareClicked>(ui.click({ board.x + s / 2, board.y + s / 2 }));
        ASSERT_EQ(clicked.size(), 1u) << flipped;
        EXPECT_EQ(clicked[0].square, flipped ? 7 : 56);
        clicked = only<Message::SquareClicked>(
            ui.click({ board.x + 2.5f * s, board.y + 3.5f * s })); // c5, or f4 flipped
        ASSERT_EQ(clicked.size(), 1u) << flipped;
        // Column 2, row 3 from the top: (7 - 3) * 8 + 2 = 34 normally, and 3 * 8 + (7 - 2) = 29
        // when flipped.
        EXPECT_EQ(clicked[0].square, flipped ? 29 : 34);
    }
}

TEST_F(Board, SquaresLieWhereTheOverlayDrawsThem)
{
    app::AppState state = board_state(false);
    show(state);
    toolkit::Rect board = ui.rect(ui.find_id("board"));
    toolkit::Rect e2 = ui.rect(ui.find_id("12"));
    // The height and width left for the board give 68.75 a square, rounded down to 68. File e is
    // the fifth column and rank 2 the seventh row, so e2 starts 4 and 6 squares in.
    EXPECT_FLOAT_EQ(board.w, 8 * 68);
    EXPECT_FLOAT_EQ(e2.x - board.x, 4 * 68);
    EXPECT_FLOAT_EQ(e2.y - board.y, 6 * 68);
}

TEST_F(Board, DragBeyondFivePixelsDropsThePiece)
{
    app::AppState state = board_state(false);
    show(state);
    toolkit::Point from = ui.rect(ui.find_id("12")).center(); // e2
    toolkit::Point to = ui.rect(ui.find_id("28")).center(); // e4
    auto sent = ui.drag(from, to, 6);
    // The press reports its square even when a drag follows, so a drag yields one click and one
    // drop.
    auto clicked = only<Message::SquareClicked>(sent);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].square, 12);
    auto dropped = only<Message::PieceDropped>(sent);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].from, 12);
    // A drop carries the pointer's position, not a square, so the target has to be found from the
    // squares' rects.
    EXPECT_NEAR(dropped[0].point.x, to.x, 1);
    EXPECT_NEAR(dropped[0].point.y, to.y, 1);
    EXPECT_TRUE(ui.rect(ui.find_id("28")).contains(dropped[0].point));

    // A wobble of three pixels is a click, not a drag.
    sent = ui.drag(from, { from.x + 3, from.y }, 3);
    EXPECT_EQ(only<Message::SquareClicked>(sent).size(), 1u);
    EXPECT_TRUE(only<Message::PieceDropped>(sent).empty());
}

TEST_F(Board, RightButtonDrawsAnArrow)
{
    app::AppState state = board_state(false);
    show(state);
    toolkit::Point e2 = ui.rect(ui.find_id("12")).center();
    toolkit::Point e3 = ui.rect(ui.find_id("20")).center();
    toolkit::Point e4 = ui.rect(ui.find_id("28")).center();
    // Puts the pointer on e2 before the button goes down; whatever this move sends is left out of
    // the list.
    ui.move(e2);
    auto sent = ui.right_press(e2);
    for (auto m : ui.move(e3))
        sent.push_back(m);
    for (auto m : ui.move(e4))
        sent.push_back(m);
    for (auto m : ui.right_release(e4))
        sent.push_back(m);
    auto started = only<Message::ArrowDragStarted>(sent);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].square, 12);
    auto moved = only<Message::ArrowDragMoved>(sent);
    // The number of moves is left open, as the start square may be reported too. Only the last two
    // must be e3 and then e4.
    ASSERT_GE(moved.size(), 2u);
    EXPECT_EQ(moved[moved.size() - 2].square, 20);
    EXPECT_EQ(moved.back().square, 28);
    auto ended = only<Message::ArrowDragEnded>(sent);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].square, 28);

    // A release beside the board ends nothing.
    toolkit::Rect board = ui.rect(ui.find_id("board"));
    ui.right_press(e2);
    // Only the release's own messages are kept, 40 pixels to the right of the board, where no
    // square can receive it.
    sent = ui.right_release({ board.right() + 40, board.y + 10 });
    EXPECT_TRUE(only<Message::ArrowDragEnded>(sent).empty());
}

TEST_F(Board, DiagramFontSquaresClickButDoNotDrag)
{
    app::AppState state = board_state(false);
    // With this theme the pieces are letters of a diagram font, which is why has_text can find
    // them.
    state.settings.piece_theme = app::PieceTheme::FontAlpha;
    show(state);
    EXPECT_TRUE(ui.has_text("r")); // the rook on a8, a light square
    EXPECT_TRUE(ui.has_text("+")); // an empty dark square
    toolkit::Rect board = ui.rect(ui.find_id("board"));
    float s = board.w / 8;
    // The centre of e2 is worked out from the board's rect: column 4 and row 6, plus half a square
    // each.
    toolkit::Point e2 { board.x + 4.5f * s, board.y + 6.5f * s };
    // Two squares is far beyond the five pixels that start a drag, so the missing drop comes from
    // the theme and not from the distance.
    auto sent = ui.drag(e2, { e2.x, e2.y - 2 * s }, 6);
    EXPECT_TRUE(only<Message::PieceDropped>(sent).empty());
    auto clicked = only<Message::SquareClicked>(ui.click(e2));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].square, 12);
}

TEST_F(Board, ModeBarAndStatusLine)
{
    app::AppState state = board_state(false);
    state.status = "Find the best move";
    show(state);
    EXPECT_FALSE(ui.has_text("Find the best move")); // Classroom shows no status
    // Clicks only return messages here; nothing applies them to the state. The mode therefore
    // stays Classroom until the test sets it below and shows the board again.
    auto modes = only<Message::ModeSelected>(ui.click(ui.find_text("Engine")));
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].mode, board::PlayMode::Engine);
    auto sides = only<Message::SideSelected>(ui.choose(ui.find_text("Both Sides"), "Black"));
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(sides[0].side, views::SideOption::Black);

    state.mode = board::PlayMode::Puzzle;
    show(state);
    EXPECT_TRUE(ui.has_text("Find the best move"));
}

TEST_F(Board, ColumnWidthWithCoordinatesAndEvalBar)
{
    app::AppState state = board_state(false);
    // The coordinate labels add 20 pixels to the board's rect, so here an eighth of its width is
    // no longer one square.
    state.settings_tab.show_coordinates = true;
    show(state);
    // 1010 - 190 - 20 - 20 = 780, 680 - 130 - 20 = 530: squares of 66.
    EXPECT_FLOAT_EQ(ui.rect(ui.find_id("board")).w, 8 * 66 + 20);
    EXPECT_TRUE(ui.has_text("8"));
    EXPECT_TRUE(ui.has_text("h"));
}

}
