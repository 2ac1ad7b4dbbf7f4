// The opening trainer's panel, drawn headless: its candidate rows, texts and messages.
#include <gtest/gtest.h>
#include <filesystem>
#include "chess/fen.h"
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/trainer_panel.h"

namespace {
using app::Message;
using toolkit::Color;
using Ui = toolkit::testing::Harness<Message>;

// The expected colours are spelled out here and not taken from the panel, so a changed colour
// there shows up as a failure.
constexpr Color green = Color::rgb(0.1f, 0.6f, 0.1f);
constexpr Color orange = Color::rgb(0.7f, 0.5f, 0.0f);
constexpr Color red = Color::rgb(0.7f, 0.2f, 0.2f);
constexpr Color blue = Color::rgb(0.0f, 0.3f, 0.7f);
constexpr Color black = Color::rgb(0.0f, 0.0f, 0.0f);

// Searches depth first and returns the first match as a pointer into the given tree, or null if
// there is none.
const toolkit::Node* pick_list(const toolkit::Node& node)
{
    if (node.kind == toolkit::Kind::PickList)
        return &node;
    for (const auto& child : node.children)
        if (const auto* found = pick_list(child))
            return found;
    return nullptr;
}

class TrainerPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    }
    // The framework builds a new fixture for each test, so state starts from its defaults every
    // time.
    app::AppState state;
    Ui ui { { 430, 900 } };

    // The panel is built from state at this moment; after a change to state, call this again
    // before looking at the tree.
    void show() { ui.show(views::trainer_panel(state)); }
    // A text without a colour of its own yields a default Color, while the expected colours above
    // are all given explicitly.
    Color colour_of(const std::string& text) { return ui.find_text(text).color.value_or(Color {}); }
};

TEST_F(TrainerPanel, SharesAndColoursFollowTheWeights)
{
    // The weights add up to 100, so each share equals its weight.
    state.trainer_book_moves = { { "e2e4", 60 }, { "d2d4", 30 }, { "c2c4", 10 } };
    show();
    // Two rules show here: the first candidate's move is blue and the others black, while the
    // share's colour goes by its size, from green for 60 to red for 10.
    const std::tuple<const char*, const char*, Color, Color> rows[] = {
        { "e4", "60.0%", blue, green },
        { "d4", "30.0%", black, orange },
        { "c4", "10.0%", black, red },
    };
    for (const auto& [san, share, san_colour, share_colour] : rows) {
        EXPECT_EQ(colour_of(san), san_colour) << san;
        EXPECT_EQ(colour_of(share), share_colour) << san;
    }
    EXPECT_TRUE(ui.has_text("Total variations loaded: 3"));
    EXPECT_FALSE(ui.has_text("🏁 End of theory / No moves found."));

    // A lone candidate of weight 0 has no share.
    state.trainer_book_moves = { { "g1f3", 0 } };
    show();
    // The weights add up to 0 here, so the share must come out as 0.0% and not as the result of
    // dividing by zero.
    EXPECT_EQ(colour_of("0.0%"), red);
    EXPECT_EQ(colour_of("Nf3"), blue);
}

// A candidate that cannot be written (no piece on its square) has no row, but its weight counts.
TEST_F(TrainerPanel, UnplayableFirstCandidateKeepsItsWeightInTheShares)
{
    // The total stays 50 + 25 + 25 = 100, so the two drawn moves show 25.0% each; without the
    // unplayable one they would show 50.0%.
    state.trainer_book_moves = { { "e3e4", 50 }, { "d2d4", 25 }, { "c2c4", 25 } };
    show();
    EXPECT_FALSE(ui.has_text("50.0%"));
    EXPECT_EQ(ui.find_all_text("25.0%").size(), 2u);
    // Blue belongs to the first candidate in the list, even when that one has no row, so d4 does
    // not take it over.
    EXPECT_EQ(colour_of("d4"), black);
    EXPECT_EQ(colour_of("c4"), black);
}

TEST_F(TrainerPanel, MoveSequenceOpeningLabelAndEndOfTheory)
{
    // A number goes before each white move and a space after each move, hence the space at the
    // end.
    EXPECT_EQ(views::move_sequence_text({ "e4", "e5", "Nf3" }), "1. e4 e5 2. Nf3 ");
    EXPECT_EQ(views::move_sequence_text({}), "Start");

    show();
    EXPECT_TRUE(ui.has_text("Start"));
    EXPECT_TRUE(ui.has_text("🏁 End of theory / No moves found."));
    EXPECT_TRUE(ui.has_text("Total variations loaded: 0"));
    EXPECT_FALSE(ui.has_text("📖 Starting Position"));
    // Neither an empty label nor the starting position gets an opening line; the empty one is
    // looked up as the bare book sign and space.
    for (const char* label : { "", "Starting Position" }) {
        state.opening_label = label;
        show();
        EXPECT_FALSE(ui.has_text(std::string("📖 ") + label));
    }
    state.opening_label = "Italian Game";
    show();
    EXPECT_TRUE(ui.find_text("📖 Italian Game").font.bold);
}

TEST_F(TrainerPanel, SendsTheBookChoiceTheFileDialogAndThePickedCandidate)
{
    state.book_files = { "gnuchess (1.20 MB)", "sicilian (3.00 MB)" };
    state.trainer_book_moves = { { "e2e4", 2 }, { "d2d4", 1 } };
    show();
    // The picker offers the labels in list order, none selected until one is chosen.
    const toolkit::Node* picker = pick_list(ui.root());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->extras().options, state.book_files);
    EXPECT_EQ(picker->extras().selected, -1);
    // Choosing only returns the messages that would be sent. State does not change by itself,
    // which is why selected_book is set by hand further down.
    auto chosen = ui.choose(*picker, "sicilian (3.00 MB)");
    ASSERT_EQ(chosen.size(), 1u);
    auto* selected = std::get_if<Message::TrainerBookSelected>(&chosen[0].kind);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->label, "sicilian (3.00 MB)");

    auto load = ui.click(ui.find_text("📚 Load File"));
    ASSERT_EQ(load.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::LoadTrainerBook>(load[0].kind));

    auto picked = ui.click(ui.find_text("d4"));
    ASSERT_EQ(picked.size(), 1u);
    auto* candidate = std::get_if<Message::CandidateMovePicked>(&picked[0].kind);
    ASSERT_TRUE(candidate);
    // The row is labelled "d4", but the message carries the book's own form of the move, with both
    // squares.
    EXPECT_EQ(candidate->uci, "d2d4");

    state.selected_book = "gnuchess (1.20 MB)";
    show();
    // The selection is an index into the options: the chosen label is the first in book_files, so
    // 0.
    EXPECT_EQ(pick_list(ui.root())->extras().selected, 0);
}

}
