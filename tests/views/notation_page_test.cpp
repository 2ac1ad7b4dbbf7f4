// The Notation page: the move list's entries, colours and jumps, the review card's counts and
// the PGN tools' messages.
#include <gtest/gtest.h>

#include "model/state.h"
#include "toolkit/testing.h"
#include "views/notation_page.h"
#include "views/window_theme.h"

namespace {

using app::Message;
using toolkit::Color;

// Picks the messages of one kind out of what an action sent, in order. Tests that count the result
// therefore tolerate other kinds of message sent along with it.
template <typename Kind> std::vector<Kind> only(const std::vector<Message>& sent)
{
    std::vector<Kind> found;
    for (const Message& m : sent)
        if (auto* k = std::get_if<Kind>(&m.kind))
            found.push_back(*k);
    return found;
}

// Four moves are on the board and three wait on the redo stack. Read from its back, the stack
// continues the game with Bb5, a6, Nf6, so the whole line is e4 e5 Nf3 Nc6 Bb5 a6 Nf6.
app::AppState seven_moves_three_taken_back()
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    state.san_moves = { "e4", "e5", "Nf3", "Nc6" };
    state.redo_san_moves = { "Nf6", "a6", "Bb5" }; // the next to redo is last
    return state;
}

TEST(NotationMoveList, EntriesAndColours)
{
    auto state = seven_moves_three_taken_back();
    auto entries = views::move_entries(state);
    ASSERT_EQ(entries.size(), 7u);
    // The redo stack is reversed when it is appended: its last element, Bb5, becomes entry 4 and
    // its first, Nf6, becomes entry 6. Both are marked as not played.
    EXPECT_EQ(entries[4], (views::MoveEntry { "Bb5", false }));
    EXPECT_EQ(entries[6], (views::MoveEntry { "Nf6", false }));
    const Color green = Color::rgb8(129, 182, 76);
    // With four moves played, entry 3 is the current one and is green, and the earlier ones are
    // black. The moves still to redo alternate between two greys by index: 0.6 at 4 and 6, 0.5 at
    // 5.
    const Color expected[] = { toolkit::black, toolkit::black, toolkit::black, green,
        Color::rgb(0.6f, 0.6f, 0.6f), Color::rgb(0.5f, 0.5f, 0.5f), Color::rgb(0.6f, 0.6f, 0.6f) };
    for (std::size_t j = 0; j < entries.size(); ++j)
        EXPECT_EQ(views::move_colour(j, 4, entries[j].played), expected[j]) << j;
    EXPECT_TRUE(views::move_entries(app::AppState {}).empty());

    struct Label {
        const char* text;
        Color colour;
    };
    // "Mistake (Miss)" holds both words and must get the Mistake colour, so the order in which the
    // words are tested matters. A label that matches no class falls back to mid grey.
    const Label labels[] = {
        { "Best Move", Color::rgb(0.1f, 0.7f, 0.1f) },
        { "Good Move", Color::rgb(0.4f, 0.6f, 0.4f) },
        { "Mistake (Miss)", Color::rgb(0.9f, 0.4f, 0.0f) },
        { "Miss", Color::rgb(0.7f, 0.2f, 0.5f) },
        { "📖 Book", Color::rgb(0.6f, 0.4f, 0.2f) },
        { "Great Find", Color::rgb(0.2f, 0.6f, 0.8f) },
        { "Odd", Color::rgb(0.4f, 0.4f, 0.4f) },
    };
    for (const auto& label : labels)
        EXPECT_EQ(views::move_class_color(label.text), label.colour) << label.text;
}

// The map's key is the half-move index: even keys count for White, odd ones for Black. The
// accuracies fit 100 minus the average penalty per move, with 40 for a blunder, 20 for a mistake
// and 8 for an inaccuracy. The ten-move case gives 100 - (40 + 20) / 10 = 94, and a side without
// moves stays at 100.
TEST(NotationReport, CountsAndAccuracy)
{
    // The counts start with the number of moves, then blunders, mistakes and inaccuracies; the
    // last three hold the favourable labels.
    struct Case {
        const char* name;
        std::map<std::size_t, std::string> labels;
        views::SideCounts white, black;
        float white_accuracy, black_accuracy;
    };
    std::map<std::size_t, std::string> ten;
    for (std::size_t i = 0; i < 20; i += 2)
        ten[i] = "Best Move";
    // Two of the ten labels are overwritten, not added, so the total stays 10 and eight "Best
    // Move" remain.
    ten[0] = "Blunder";
    ten[2] = "Mistake";
    const Case cases[] = {
        { "empty", {}, {}, {}, 100.0f, 100.0f },
        { "10 moves, 1 blunder, 1 mistake", ten, { 10, 1, 1, 0, 0, 0, 8 }, {}, 94.0f, 100.0f },
        { "one blunder", { { 1, "Blunder" } }, {}, { 1, 1 }, 100.0f, 60.0f },
        { "Miss only counts as a move", { { 0, "Miss" }, { 2, "Inaccuracy" } }, { 2, 0, 0, 1 }, {},
            96.0f, 100.0f },
        { "buckets",
            { { 0, "Great" }, { 1, "Brilliant" }, { 2, "Book" }, { 3, "Good Move" },
                { 4, "Excellent" } },
            { 3, 0, 0, 0, 2, 0, 1 }, { 2, 0, 0, 0, 0, 1, 1 }, 100.0f, 100.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto counts = views::count_review_labels(c.labels);
        EXPECT_EQ(counts.white, c.white);
        EXPECT_EQ(counts.black, c.black);
        EXPECT_FLOAT_EQ(counts.white.accuracy(), c.white_accuracy);
        EXPECT_FLOAT_EQ(counts.black.accuracy(), c.black_accuracy);
    }
}

class NotationPage : public ::testing::Test {
protected:
    toolkit::testing::Harness<Message> ui { { 500, 900 },
        views::window_theme(app::BoardTheme::Blue) };
    void show(const app::AppState& state) { ui.show(views::notation_page(state)); }
};

TEST_F(NotationPage, ClickJumpsAndShowsLabelsAndNotes)
{
    auto state = seven_moves_three_taken_back();
    // Both maps are keyed by half-move index from 0, so the label goes with e5 and the variation
    // with Nf3.
    state.review = { { 1, "Best Move" } };
    state.variation_map = { { 2, "2. Bc4 Nc6" } };
    state.opening_label = "King's Knight Opening";
    show(state);
    EXPECT_TRUE(ui.has_text("King's Knight Opening"));
    // Seven half-moves fill four numbered rows, the last holding one move, so a "5." would mean an
    // extra row.
    EXPECT_TRUE(ui.has_text("4."));
    EXPECT_FALSE(ui.has_text("5."));
    EXPECT_TRUE(ui.has_text("Best Move"));
    EXPECT_TRUE(ui.has_text("↳ 2. Bc4 Nc6"));
    EXPECT_EQ(ui.find_text("Nc6").color, Color::rgb8(129, 182, 76));
    auto jumps = only<Message::JumpToMove>(ui.click(ui.find_text("a6")));
    ASSERT_EQ(jumps.size(), 1u);
    // a6 is entry 5, but the message carries 6, the number of moves on the board once a6 has been
    // played. It is also a move still to redo, so jumps go forward as well as back.
    EXPECT_EQ(jumps[0].index, 6u);

    state.opening_label = "Starting Position";
    show(state);
    EXPECT_FALSE(ui.has_text("Starting Position"));
}

TEST_F(NotationPage, CardOnlyInClassroomWithoutAReview)
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    state.result_label = "";
    show(state);
    EXPECT_TRUE(ui.has_text("📊 Pro Game Analysis Report ()"));
    EXPECT_TRUE(ui.has_text("▲ Hide Details"));
    // With no labels at all, the card shows the full score and not a division by zero.
    EXPECT_TRUE(ui.has_text("Accuracy: 100.0%"));
    EXPECT_EQ(
        only<Message::ToggleReviewDetails>(ui.click(ui.find_text("▲ Hide Details"))).size(), 1u);

    // Each pair breaks one of the card's two conditions and keeps the other: first the mode, then
    // a running review. The PGN tools have to stay in both cases.
    for (auto [mode, reviewing] : { std::pair { board::PlayMode::Engine, false },
             std::pair { board::PlayMode::Classroom, true } }) {
        state.mode = mode;
        state.reviewing = reviewing;
        show(state);
        EXPECT_FALSE(ui.has_text("▲ Hide Details"));
        EXPECT_TRUE(ui.has_text("🚀 Analyze"));
    }
}

TEST_F(NotationPage, ALongGameLeavesTheCardAndToolsOnThePage)
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    // 200 half-moves make 100 numbered rows, far more than 900 units of height can show.
    for (int i = 0; i < 200; ++i)
        state.san_moves.push_back(i % 2 == 0 ? "Nf3" : "Nf6");
    show(state);
    for (const char* text : { "▲ Hide Details", "🚀 Analyze", "📥 Save", "➕ Update" }) {
        toolkit::Rect r = ui.rect(ui.find_text(text));
        // A button squeezed to nothing would still pass the bottom-edge check, so its height is
        // checked first.
        EXPECT_GT(r.h, 0) << text;
        EXPECT_LE(r.y + r.h, 900) << text;
    }
    EXPECT_EQ(only<Message::SaveGame>(ui.click(ui.find_text("📥 Save"))).size(), 1u);
    // The list scrolls: its first move is on the page, and a click on it jumps there.
    auto jumps = only<Message::JumpToMove>(ui.click(ui.find_text("Nf3")));
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].index, 1u);
}

TEST_F(NotationPage, PgnToolsSendTheirMessages)
{
    app::AppState state;
    state.mode = board::PlayMode::Engine;
    show(state);
    EXPECT_EQ(only<Message::AnalyzePgnInput>(ui.click(ui.find_text("🚀 Analyze"))).size(), 1u);
    EXPECT_EQ(only<Message::SaveGame>(ui.click(ui.find_text("📥 Save"))).size(), 1u);
    EXPECT_EQ(only<Message::AppendGame>(ui.click(ui.find_text("➕ Update"))).size(), 1u);
    // Typing may send several messages, so only the last is read, and it must hold the whole text.
    auto typed = ui.type(ui.find_id("pgn_input"), "1. e4");
    ASSERT_FALSE(typed.empty());
    auto* last = std::get_if<Message::PgnInputChanged>(&typed.back().kind);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, "1. e4");
}

}
