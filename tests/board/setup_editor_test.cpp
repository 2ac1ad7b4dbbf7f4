/*
 * Tests the board setup editor by feeding it messages and comparing the state they leave. Most
 * tests build an editor from chosen pieces, pass messages through one helper that returns the text
 * result, then check the piece map, side to move or palette choice. A dropped piece takes two
 * rounds: the drop yields a window task asking which zones lie under the pointer, and the task's
 * answer is a second message that may alter the board. The rounds are tested separately, so no
 * window is needed.
 */
#include "board/setup_editor.h"

#include <gtest/gtest.h>
#include "chess/fen.h"

namespace {
using app::SetupEditorMessage;
using board::SetupEditor;
using board::SetupPiece;

// A square is 8 * rank + file, both counted from 0: e4 is 8 * 3 + 4 = 28 and d5 is 8 * 4 + 3 = 35.
constexpr std::uint8_t a1 = 0, e1 = 4, f1 = 5, h1 = 7, e2 = 12, e4 = 28, d5 = 35, a8 = 56, e8 = 60,
                       h8 = 63;
// Each pair is kind, then colour, with 0 for White and 1 for Black. The kinds used here are 0
// pawn, 3 rook, 4 queen and 5 king.
constexpr SetupPiece white_king { 5, 0 }, white_rook { 3, 0 }, black_king { 5, 1 },
    black_rook { 3, 1 }, white_pawn { 0, 0 }, black_queen { 4, 1 };

// Starts from a new editor because zone() needs the zone ids it comes with; only the start
// position's pieces are taken away.
SetupEditor empty_editor()
{
    SetupEditor editor = board::new_setup_editor();
    editor.pieces.clear();
    return editor;
}

SetupEditor with(std::map<std::uint8_t, SetupPiece> pieces, std::uint8_t side = 0)
{
    SetupEditor editor = empty_editor();
    editor.pieces = std::move(pieces);
    editor.side_to_move = side;
    return editor;
}

// Changes the caller's editor, so successive calls build on each other. The check on the task
// limits this helper to messages that finish at once; drops go through the lambda in the last
// test.
std::optional<std::string> send(SetupEditor& editor, SetupEditorMessage message)
{
    auto [result, task] = board::update_setup_editor(editor, message);
    EXPECT_TRUE(task.is_none());
    return result;
}

// The id must come from the same editor or a copy of it, since it is what leads back to the
// square. The rectangle is the same for each square, so results cannot depend on it.
app::DropZone zone(const SetupEditor& editor, std::uint8_t square)
{
    return { editor.square_zones.at(square), { 0, 0, 60, 60 } };
}

// Castling rights are worked out from the board: a right needs the king on its home square and a
// rook of the same colour in that corner. With the king on f1 both rooks are at home and the field
// is still '-'.
TEST(SetupFen, PlacementSideAndCastlingComeFromThePiecesAlone)
{
    struct Case {
        const char* name;
        std::map<std::uint8_t, SetupPiece> pieces;
        std::uint8_t side;
        const char* fen;
    };
    const Case cases[] = {
        { "empty board", {}, 0, "8/8/8/8/8/8/8/8 w - - 0 1" },
        { "black to move", {}, 1, "8/8/8/8/8/8/8/8 b - - 0 1" },
        { "both white rooks", { { e1, white_king }, { a1, white_rook }, { h1, white_rook } }, 0,
            "8/8/8/8/8/8/8/R3K2R w KQ - 0 1" },
        { "king off e1", { { f1, white_king }, { a1, white_rook }, { h1, white_rook } }, 0,
            "8/8/8/8/8/8/8/R4K1R w - - 0 1" },
        { "black rook on h1 does not count", { { e1, white_king }, { h1, black_rook } }, 0,
            "8/8/8/8/8/8/8/4K2r w - - 0 1" },
        { "black side only",
            { { e8, black_king }, { a8, black_rook }, { h8, black_rook }, { e1, white_king } }, 1,
            "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1" },
        { "runs of empty squares", { { e4, white_pawn }, { d5, black_queen } }, 0,
            "8/8/8/3q4/4P3/8/8/8 w - - 0 1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(board::build_setup_fen(with(c.pieces, c.side)), c.fen);
    }
}

TEST(SetupFen, ResetGivesTheStartPositionAndFlipChangesNothing)
{
    // No pieces and Black to move: the start FEN can come out only if Reset restores both the
    // pieces and the side.
    SetupEditor editor = empty_editor();
    editor.side_to_move = 1;
    EXPECT_EQ(send(editor, SetupEditorMessage::Reset {}), std::nullopt);
    EXPECT_EQ(send(editor, SetupEditorMessage::Apply {}), std::string(chess::start_fen));
    send(editor, SetupEditorMessage::Flip {});
    EXPECT_TRUE(editor.flipped);
    EXPECT_EQ(send(editor, SetupEditorMessage::Apply {}), std::string(chess::start_fen));
}

TEST(SetupEditor, NewEditorHasOneZoneIdPerSquareBothWays)
{
    SetupEditor editor = board::new_setup_editor();
    ASSERT_EQ(editor.square_zones.size(), 64u);
    ASSERT_EQ(editor.zone_squares.size(), 64u);
    // Equal sizes and this way back prove the ids distinct: if two squares shared an id, its
    // single entry could name just one of them and the other would fail.
    for (const auto& [square, id] : editor.square_zones)
        EXPECT_EQ(editor.zone_squares.at(id), square);
    EXPECT_EQ(board::build_setup_fen(editor), std::string(chess::start_fen));
    EXPECT_EQ(editor.selected_kind, 0);
    EXPECT_EQ(editor.selected_color, 0);
}

TEST(SetupEditor, LoadReadsPiecesAndSideOrLeavesAnEmptyBoard)
{
    SetupEditor editor = empty_editor();
    board::load_setup_board(editor, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_EQ(editor.side_to_move, 1);
    EXPECT_EQ(editor.pieces,
        (std::map<std::uint8_t, SetupPiece> {
            { e1, white_king }, { e2, white_pawn }, { e8, black_king } }));
    // Unreadable text still empties the board, while the side stays Black from the load before, so
    // both calls must use the same editor in this order.
    board::load_setup_board(editor, "not a position");
    EXPECT_TRUE(editor.pieces.empty());
    EXPECT_EQ(editor.side_to_move, 1); // kept
}

TEST(SetupEditor, MessagesChangeTheBoardAsTheyShould)
{
    using Pieces = std::map<std::uint8_t, SetupPiece>;
    struct Case {
        const char* name;
        Pieces before;
        std::vector<SetupEditorMessage> messages;
        Pieces after;
    };
    // Palette colour 2 is the eraser whatever the kind, so the rows pair it with kind 0 and kind
    // 3. A click takes its piece from the stored choice, so the palette message has to come first.
    const Case cases[] = {
        { "click puts the chosen piece", {},
            { SetupEditorMessage::PaletteSelected { 4, 1 },
                SetupEditorMessage::SquareClicked { e4 } },
            { { e4, black_queen } } },
        { "click replaces a piece", { { e4, white_pawn } },
            { SetupEditorMessage::PaletteSelected { 5, 0 },
                SetupEditorMessage::SquareClicked { e4 } },
            { { e4, white_king } } },
        { "eraser removes a piece", { { e4, white_pawn }, { e1, white_king } },
            { SetupEditorMessage::PaletteSelected { 0, 2 },
                SetupEditorMessage::SquareClicked { e4 } },
            { { e1, white_king } } },
        { "eraser on an empty square", { { e1, white_king } },
            { SetupEditorMessage::PaletteSelected { 3, 2 },
                SetupEditorMessage::SquareClicked { e4 } },
            { { e1, white_king } } },
        { "clear", { { e1, white_king }, { e8, black_king } }, { SetupEditorMessage::Clear {} },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupEditor editor = with(c.before);
        for (const SetupEditorMessage& m : c.messages)
            EXPECT_EQ(send(editor, m), std::nullopt);
        EXPECT_EQ(editor.pieces, c.after);
    }
}

TEST(SetupEditor, ClearKeepsSideChoiceAndFlipAndApplyCancelChangeNothing)
{
    SetupEditor editor = board::new_setup_editor();
    // These values differ from a new editor's, so a field that Clear wrongly put back to its
    // default would show up below.
    send(editor, SetupEditorMessage::SideToMoveSelected { 1 });
    send(editor, SetupEditorMessage::PaletteSelected { 2, 1 });
    send(editor, SetupEditorMessage::Flip {});
    send(editor, SetupEditorMessage::Clear {});
    // The empty ranks show that Clear worked, and the 'b' that it kept the side.
    EXPECT_EQ(send(editor, SetupEditorMessage::Apply {}), "8/8/8/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(send(editor, SetupEditorMessage::Cancel {}), "CANCEL");
    EXPECT_EQ(editor.side_to_move, 1);
    EXPECT_EQ(editor.selected_kind, 2);
    EXPECT_EQ(editor.selected_color, 1);
    EXPECT_TRUE(editor.flipped);
    // Reset keeps the palette choice and the flip but brings White to move back.
    send(editor, SetupEditorMessage::Reset {});
    EXPECT_EQ(editor.side_to_move, 0);
    EXPECT_EQ(editor.selected_kind, 2);
    EXPECT_TRUE(editor.flipped);
}

// Sends the second message of a drop directly, with made-up zones. A known square moves or places
// the piece, an empty list takes a board piece off, and a list holding just an unknown id leaves
// the pieces alone.
TEST(SetupEditor, ZonesFoundMoveRemoveOrPlacePieces)
{
    using Pieces = std::map<std::uint8_t, SetupPiece>;
    SetupEditor base = with({ { e2, white_pawn }, { e8, black_king } });
    const std::vector<app::DropZone> foreign { { "not-a-square", { 0, 0, 1, 1 } } };
    struct Case {
        const char* name;
        SetupEditorMessage message;
        Pieces after;
        // The palette choice expected afterwards. For the board rows it is the one a new editor
        // starts with; a palette drop selects the dragged piece even when it lands beside the
        // board.
        SetupPiece selected;
    };
    const Case cases[] = {
        { "board piece onto a square",
            SetupEditorMessage::BoardPieceZonesFound { e2, { zone(base, e4) } },
            { { e4, white_pawn }, { e8, black_king } }, white_pawn },
        { "board piece onto a piece",
            SetupEditorMessage::BoardPieceZonesFound { e2, { zone(base, e8) } },
            { { e8, white_pawn } }, white_pawn },
        { "board piece onto its own square",
            SetupEditorMessage::BoardPieceZonesFound { e2, { zone(base, e2) } },
            { { e2, white_pawn }, { e8, black_king } }, white_pawn },
        { "board piece beside the board", SetupEditorMessage::BoardPieceZonesFound { e2, {} },
            { { e8, black_king } }, white_pawn },
        { "board drop on an unknown zone", SetupEditorMessage::BoardPieceZonesFound { e2, foreign },
            { { e2, white_pawn }, { e8, black_king } }, white_pawn },
        { "empty source square",
            SetupEditorMessage::BoardPieceZonesFound { e1, { zone(base, e4) } },
            { { e2, white_pawn }, { e8, black_king } }, white_pawn },
        { "palette piece onto a square",
            SetupEditorMessage::PalettePieceZonesFound { 4, 1, { zone(base, e2) } },
            { { e2, black_queen }, { e8, black_king } }, black_queen },
        { "palette piece beside the board", SetupEditorMessage::PalettePieceZonesFound { 3, 0, {} },
            { { e2, white_pawn }, { e8, black_king } }, white_rook },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy keeps the zone ids that the messages above were built with.
        SetupEditor editor = base;
        EXPECT_EQ(send(editor, c.message), std::nullopt);
        EXPECT_EQ(editor.pieces, c.after);
        EXPECT_EQ(editor.selected_kind, c.selected.kind);
        EXPECT_EQ(editor.selected_color, c.selected.color);
    }
}

TEST(SetupEditor, DropsAskForTheSquareZonesAndAnswerWithWhatWasFound)
{
    SetupEditor editor = board::new_setup_editor();
    const SetupEditor before = editor;
    // Plays the window's part: takes the single job out of the task, checks that it asks about the
    // drop point and 64 zone ids, then calls the job's continuation with `found`. The message this
    // makes is returned, not sent on to the editor.
    auto run = [&](SetupEditorMessage message, const runtime::Zones& found) {
        auto [result, task] = board::update_setup_editor(editor, message);
        EXPECT_EQ(result, std::nullopt);
        auto parts = std::move(task).take_parts();
        EXPECT_EQ(parts.size(), 1u);
        auto& job = std::get<board::SetupTask::WindowJob>(parts.at(0));
        auto& query = std::get<runtime::window_action::FindZones>(job.action);
        EXPECT_EQ(query.x, 130);
        EXPECT_EQ(query.y, 250);
        EXPECT_EQ(query.ids.size(), 64u);
        return job.then(runtime::WindowReply { found });
    };
    // The reply names e4 while the piece comes from e2, so the checks can tell the source square,
    // carried over from the drop, from the zone in the reply.
    runtime::Zones found { { editor.square_zones.at(e4), 1, 2, 3, 4 } };
    auto board_answer = run(SetupEditorMessage::BoardPieceDropped { e2, { 130, 250 }, {} }, found);
    ASSERT_TRUE(board_answer);
    auto* moved = std::get_if<SetupEditorMessage::BoardPieceZonesFound>(&board_answer->kind);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->square, e2);
    ASSERT_EQ(moved->zones.size(), 1u);
    EXPECT_EQ(moved->zones[0].id, editor.square_zones.at(e4));

    // An empty reply must still give a message, since a drop beside the board has a meaning of its
    // own. Kind and colour have to travel through the task to reach it.
    auto palette_answer
        = run(SetupEditorMessage::PalettePieceDropped { 1, 1, { 130, 250 }, {} }, {});
    ASSERT_TRUE(palette_answer);
    auto* placed = std::get_if<SetupEditorMessage::PalettePieceZonesFound>(&palette_answer->kind);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->kind, 1);
    EXPECT_EQ(placed->colour, 1);
    EXPECT_TRUE(placed->zones.empty());
    // The drops themselves change nothing.
    EXPECT_EQ(editor.pieces, before.pieces);
    EXPECT_EQ(editor.selected_color, before.selected_color);
}

}
