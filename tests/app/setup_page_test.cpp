// The setup page in a headless window, driven by the pointer: every message it sends goes
// through update, and the zone queries of the drops are answered from the page on screen.
#include <gtest/gtest.h>

#include "app/boot.h"
#include "app/settings.h"
#include "app/update.h"
#include "board/setup_editor.h"
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/screens.h"

namespace {
using app::Message;

constexpr toolkit::Size window { 1280, 800 };
constexpr std::uint8_t e2 = 12, e4 = 28, e7 = 52;

class SetupPagePointer : public ::testing::Test {
protected:
    toolkit::testing::Harness<Message> ui { window };
    app::AppState state
        = app::initial_state(app::default_settings(), app::default_settings(), true);

    void SetUp() override
    {
        app::update(state, Message::OpenSetupEditor {});
        show();
    }
    void show() { ui.show(views::setup_page_view(state)); }
    toolkit::Point centre(std::uint8_t square)
    {
        return ui.rect(ui.find_id(state.setup_editor.square_zones.at(square))).center();
    }
    // Hands what the page sent to update, and what its tasks answer, then draws it again.
    void handle(std::vector<Message> sent)
    {
        for (Message& message : sent)
            for (Message& answer : ui.perform(app::update(state, std::move(message))))
                app::update(state, std::move(answer));
        show();
    }
    void drag(toolkit::Point from, toolkit::Point to)
    {
        std::vector<Message> sent;
        for (auto step :
            { ui.press(from), ui.move({ from.x + 20, from.y - 20 }), ui.move(to), ui.release(to) })
            sent.insert(sent.end(), step.begin(), step.end());
        handle(std::move(sent));
    }
    void click(toolkit::Point at)
    {
        std::vector<Message> sent = ui.press(at);
        auto more = ui.move({ at.x + 3, at.y + 2 }); // below the drag threshold
        sent.insert(sent.end(), more.begin(), more.end());
        more = ui.release({ at.x + 3, at.y + 2 });
        sent.insert(sent.end(), more.begin(), more.end());
        handle(std::move(sent));
    }
    std::optional<board::SetupPiece> at(std::uint8_t square)
    {
        auto it = state.setup_editor.pieces.find(square);
        return it == state.setup_editor.pieces.end() ? std::nullopt : std::optional(it->second);
    }
    // The centre of a palette cell: its row (0 White, 1 Black) and its place in the row.
    toolkit::Point palette(int row, int place)
    {
        toolkit::Rect eraser = ui.rect(ui.find_text("🗑 Eraser (Delete Piece)"));
        toolkit::Rect title = ui.rect(ui.find_text("🎨 Pieces Palette"));
        // Rows of 50-pixel cells 8 apart, 15 below the title, centred over the eraser.
        float width = 6 * 50 + 5 * 8;
        float left = eraser.center().x - width / 2;
        float top = title.bottom() + 15 + row * (50 + 15);
        return { left + place * 58 + 25, top + 25 };
    }
};

TEST_F(SetupPagePointer, AClickOnAPieceWithTheEraserRemovesIt)
{
    click(ui.rect(ui.find_text("🗑 Eraser (Delete Piece)")).center());
    ASSERT_EQ(state.setup_editor.selected_color, 2);
    click(centre(e2));
    EXPECT_FALSE(at(e2));
    EXPECT_EQ(state.setup_editor.pieces.size(), 31u);
}

TEST_F(SetupPagePointer, ABoardPieceDraggedMovesOrLeavesTheBoard)
{
    drag(centre(e2), centre(e4));
    EXPECT_FALSE(at(e2));
    EXPECT_EQ(at(e4), (board::SetupPiece { 0, 0 }));
    // Onto another piece: it takes that square.
    drag(centre(e4), centre(e7));
    EXPECT_EQ(at(e7), (board::SetupPiece { 0, 0 }));
    EXPECT_EQ(state.setup_editor.pieces.size(), 31u);
    // Off the board: gone.
    drag(centre(e7), { 5, 5 });
    EXPECT_FALSE(at(e7));
    EXPECT_EQ(state.setup_editor.pieces.size(), 30u);
    // A drag never clicks: the palette's white pawn was not put anywhere.
    EXPECT_FALSE(at(e2));
}

TEST_F(SetupPagePointer, APalettePieceDraggedOntoASquarePlacesAndChoosesIt)
{
    // The black queen, second in the black row.
    drag(palette(1, 1), centre(e4));
    EXPECT_EQ(at(e4), (board::SetupPiece { 4, 1 }));
    EXPECT_EQ(state.setup_editor.selected_kind, 4);
    EXPECT_EQ(state.setup_editor.selected_color, 1);
    // Beside the board: only chosen.
    drag(palette(0, 0), { 5, 5 });
    EXPECT_EQ(state.setup_editor.selected_kind, 5);
    EXPECT_EQ(state.setup_editor.selected_color, 0);
    EXPECT_EQ(state.setup_editor.pieces.size(), 33u);
    // A click on a palette piece chooses it too; a click on a square then places it.
    click(palette(1, 2));
    EXPECT_EQ(state.setup_editor.selected_kind, 3);
    EXPECT_EQ(state.setup_editor.selected_color, 1);
    click(centre(35));
    EXPECT_EQ(at(35), (board::SetupPiece { 3, 1 }));
}

TEST_F(SetupPagePointer, ApplyFromThePageMakesTheGameAndCloses)
{
    click(ui.rect(ui.find_text("❌ Clear")).center());
    click(palette(0, 0)); // white king
    click(centre(4));
    click(palette(1, 0)); // black king
    click(centre(60));
    click(ui.rect(ui.find_text("⚫ Black")).center());
    click(ui.rect(ui.find_text("✅ Apply")).center());
    EXPECT_FALSE(state.setup_open);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(chess::to_fen(state.history[0]), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
}

}
