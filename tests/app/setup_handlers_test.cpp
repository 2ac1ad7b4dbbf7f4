// The setup page's handlings through update: opening it on the current position, Cancel,
// Apply of a playable position, and the positions Apply refuses.
#include <gtest/gtest.h>

#include "app/boot.h"
#include "app/settings.h"
#include "app/task_probe.h"
#include "app/update.h"
#include "board/game_record.h"
#include "board/setup_editor.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "model/state.h"

namespace {
using app::Message;
using app::SetupEditorMessage;

// Gives the tests a game with something in every record that Apply has to wipe and Cancel has to
// keep: moves, an evaluation of 0.3 for each, a redo entry, a review and a variation.
app::AppState played_game()
{
    app::AppState state
        = app::initial_state(app::default_settings(), app::default_settings(), true);
    state.mode = board::PlayMode::Classroom;
    // SAN only has meaning against a position, so the current one is read again on each pass,
    // after play_move has advanced the board.
    for (const char* san : { "e4", "e5", "Nf3" }) {
        chess::Position before = board::current_position(state.board);
        auto move = chess::parse_san(before, san);
        EXPECT_TRUE(move);
        board::play_move(state, board::describe_move(before, *move, state.lang, san, 0.3f));
    }
    board::take_back(state); // something to redo
    // The review and variation entries are written straight into the state; later checks count on
    // exactly one review entry.
    state.review[1] = "Blunder";
    state.variation_map[1] = "1... d5";
    return state;
}

// Returns the task so that callers can check that a message asked for nothing, or run what it
// asked for.
app::Task edit(app::AppState& state, SetupEditorMessage message)
{
    return app::update(state, Message::SetupEditor { std::move(message) });
}

// Sets the editor's board to a FEN's pieces through clicks: clear, then one palette choice and
// one click per piece.
void place(
    app::AppState& state, const std::vector<std::pair<std::uint8_t, board::SetupPiece>>& pieces)
{
    // Opening the page loads the game's pieces, so without this they would mix with the listed
    // ones.
    edit(state, SetupEditorMessage::Clear {});
    for (const auto& [square, piece] : pieces) {
        // The choice comes before the click, because a click puts down whichever piece is
        // selected.
        edit(state, SetupEditorMessage::PaletteSelected { piece.kind, piece.color });
        edit(state, SetupEditorMessage::SquareClicked { square });
    }
}

// Each is kind then colour: kind 0 is a pawn, 3 a rook, 4 a queen and 5 a king; colour 0 is White
// and 1 Black.
constexpr board::SetupPiece K { 5, 0 }, k { 5, 1 }, P { 0, 0 }, p { 0, 1 }, Q { 4, 0 }, r { 3, 1 };

// The expected FEN ends in 0 1 although a full move has been played: the editor's FEN does not
// carry the game's move number.
TEST(SetupHandlers, OpeningLoadsThePositionOnTheBoard)
{
    app::AppState state = played_game();
    EXPECT_TRUE(app::update(state, Message::OpenSetupEditor {}).is_none());
    EXPECT_TRUE(state.setup_open);
    // After 1. e4 e5 (Nf3 taken back): White to move.
    EXPECT_EQ(board::build_setup_fen(state.setup_editor),
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
}

TEST(SetupHandlers, CancelClosesThePageAndLeavesTheGame)
{
    app::AppState state = played_game();
    const auto history = state.history;
    const auto san = state.san_moves;
    app::update(state, Message::OpenSetupEditor {});
    // Empties the editor so that Cancel has a change to discard; the game's own records must not
    // notice it.
    edit(state, SetupEditorMessage::Clear {});
    EXPECT_TRUE(edit(state, SetupEditorMessage::Cancel {}).is_none());
    EXPECT_FALSE(state.setup_open);
    EXPECT_EQ(state.history, history);
    EXPECT_EQ(state.san_moves, san);
    EXPECT_EQ(state.review.size(), 1u);
}

TEST(SetupHandlers, ApplyMakesThePositionANewGame)
{
    app::AppState state = played_game();
    app::update(state, Message::OpenSetupEditor {});
    // Squares count from a1 as file plus eight times rank, both from zero: 12 is 4 + 8 * 1, so e2,
    // and 52 is e7.
    place(state, { { 4, K }, { 60, k }, { 12, P }, { 52, p } });
    edit(state, SetupEditorMessage::SideToMoveSelected { 1 });
    edit(state, SetupEditorMessage::Apply {});
    EXPECT_FALSE(state.setup_open);
    const std::string fen = "4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1";
    EXPECT_EQ(chess::to_fen(board::current_position(state.board)), fen);
    // Stops the test here on a wrong size, since the next line reads the first entry.
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(chess::to_fen(state.history[0]), fen);
    // One evaluation for the one position, with the 0.3 values of the old moves gone.
    EXPECT_EQ(state.eval_history, std::vector<float> { 0.0f });
    EXPECT_TRUE(state.san_moves.empty());
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_TRUE(state.redo_san_moves.empty());
    EXPECT_TRUE(state.review.empty());
    EXPECT_TRUE(state.variation_map.empty());
    EXPECT_EQ(board::record_fault(state), std::nullopt);
}

TEST(SetupHandlers, ApplyRefusesUnplayablePositionsAndKeepsThePageOpen)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint8_t, board::SetupPiece>> pieces;
        std::uint8_t side;
    };
    // In the check cases, the queen on 52 (e7) attacks the king on e8 with White to move, and the
    // rook on 7 (h1) attacks the king on e1 along the empty first rank with Black to move.
    const Case cases[] = {
        { "two white kings", { { 4, K }, { 6, K }, { 60, k } }, 0 },
        { "no black king", { { 4, K } }, 0 },
        { "white pawn on the first rank", { { 4, K }, { 60, k }, { 1, P } }, 0 },
        { "black pawn on the eighth rank", { { 4, K }, { 60, k }, { 57, p } }, 0 },
        { "side not to move in check", { { 4, K }, { 60, k }, { 52, Q } }, 0 },
        { "white in check with black to move", { { 4, K }, { 60, k }, { 7, r } }, 1 },
        { "empty board", {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh game for each case, so that no case starts from what an earlier one left behind.
        app::AppState state = played_game();
        const auto history = state.history;
        const auto redo = state.redo_history;
        // The local variable does not get in the way of the board:: calls below, as a name before
        // :: is looked up only among namespaces, types and templates.
        const chess::Position board = board::current_position(state.board);
        app::update(state, Message::OpenSetupEditor {});
        place(state, c.pieces);
        edit(state, SetupEditorMessage::SideToMoveSelected { c.side });
        EXPECT_TRUE(edit(state, SetupEditorMessage::Apply {}).is_none());
        EXPECT_TRUE(state.setup_open);
        EXPECT_EQ(state.history, history);
        EXPECT_EQ(state.redo_history, redo);
        EXPECT_EQ(board::current_position(state.board), board);
        EXPECT_EQ(state.review.size(), 1u);
    }
}

TEST(SetupHandlers, DropTasksComeBackAsEditorMessages)
{
    app::AppState state = played_game();
    app::update(state, Message::OpenSetupEditor {});
    // The drop is settled in two steps: this message only yields a task that asks the window for
    // its zones, and the answer, passed to update, finishes it.
    app::Task task = edit(state, SetupEditorMessage::BoardPieceDropped { 12, { 10, 10 }, {} });
    ASSERT_TRUE(app_test::asks_only<runtime::window_action::FindZones>(task));
    // Empty zones mean that no square lies under the drop point.
    auto answer = app_test::run_single(std::move(task), runtime::Zones {});
    ASSERT_TRUE(answer);
    // The answer must arrive wrapped as an editor message, or update could not route it back to
    // the editor.
    auto* wrapped = std::get_if<Message::SetupEditor>(&answer->kind);
    ASSERT_TRUE(wrapped);
    ASSERT_TRUE(
        std::holds_alternative<SetupEditorMessage::BoardPieceZonesFound>(wrapped->message.kind));
    // Dropped beside the board: the pawn of e2 is gone.
    app::update(state, std::move(*answer));
    EXPECT_FALSE(state.setup_editor.pieces.contains(12));
}

}
