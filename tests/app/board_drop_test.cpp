// A piece dragged on the board in a headless window: the drop asks the toolkit which square lies
// under the pointer, and the answer makes the move a click on each square would make.
#include <gtest/gtest.h>

#include "app/boot.h"
#include "app/settings.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "chess/fen.h"
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/main_view.h"
#include "views/window_theme.h"

namespace {

using app::Message;
using board::PlayMode;

constexpr toolkit::Size window { 1010, 680 };
constexpr std::uint8_t e2 = 12, e4 = 28, d2 = 11, g1 = 6, f3 = 21;

app::AppState fresh_state()
{
    return app::initial_state(app::default_settings(), app::default_settings(), true);
}

template <typename Kind> std::vector<Kind> only(const std::vector<Message>& sent)
{
    std::vector<Kind> found;
    for (const Message& m : sent)
        if (auto* k = std::get_if<Kind>(&m.kind))
            found.push_back(*k);
    return found;
}

class BoardDrop : public ::testing::Test {
protected:
    toolkit::testing::Harness<Message> ui { window, views::window_theme(app::BoardTheme::Blue) };

    toolkit::Point centre(std::uint8_t square)
    {
        return ui.rect(ui.find_id(std::to_string(square))).center();
    }

    // Drags the piece from one square to a point, hands every message the board sends to
    // update and answers the tasks' zone queries from the board on screen. Returns the zone
    // answers that came back.
    std::vector<Message::DropZonesFound> drag(
        app::AppState& state, std::uint8_t from, toolkit::Point to)
    {
        ui.show(views::board_column(state, window));
        toolkit::Point start = centre(from);
        // Away from the square first, so that a drop back on it is a drag and not a click.
        toolkit::Point away { start.x + 30, start.y - 30 };
        std::vector<Message> sent;
        for (auto step : { ui.press(start), ui.move(away), ui.move(to), ui.release(to) })
            sent.insert(sent.end(), step.begin(), step.end());
        std::vector<Message::DropZonesFound> answers;
        for (Message& message : sent) {
            for (Message& answer : ui.perform(app::update(state, std::move(message)))) {
                if (auto* found = std::get_if<Message::DropZonesFound>(&answer.kind))
                    answers.push_back(*found);
                app::update(state, std::move(answer));
            }
        }
        return answers;
    }
    std::vector<Message::DropZonesFound> drag(
        app::AppState& state, std::uint8_t from, std::uint8_t to)
    {
        ui.show(views::board_column(state, window));
        return drag(state, from, centre(to));
    }
};

void click_click(app::AppState& state, std::uint8_t from, std::uint8_t to)
{
    app::update(state, Message::SquareClicked { from });
    app::update(state, Message::SquareClicked { to });
}

// The explorer's answer for the start position that allows 1.e4 and 1.Nf3 in Training.
openings::LichessBookResponse start_answer()
{
    openings::LichessBookResponse answer;
    answer.moves
        = { { "e2e4", "e4", 40, 30, 30, std::nullopt }, { "g1f3", "Nf3", 5, 5, 5, std::nullopt } };
    return answer;
}

std::string start_key()
{
    return chess::to_fen(chess::start_position(), chess::Counters::Reset);
}

struct ModeCase {
    const char* name;
    PlayMode mode;
};

TEST_F(BoardDrop, ADropOnASquareMovesAsTwoClicksWouldInEveryPlayMode)
{
    const ModeCase cases[] = {
        { "Classroom", PlayMode::Classroom },
        { "Engine", PlayMode::Engine },
        { "Training", PlayMode::Training },
        { "Course", PlayMode::Course },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto prepared = [&] {
            app::AppState state = fresh_state();
            app::update(state, Message::ModeSelected { c.mode });
            if (c.mode == PlayMode::Training)
                app::update(state, Message::MasterMovesReceived { start_key(), start_answer() });
            return state;
        };
        app::AppState dragged = prepared(), clicked = prepared();
        std::uint8_t from = e2, to = e4;
        if (c.mode == PlayMode::Course) {
            // The trainer's first candidate in the start position, so that the move is in
            // the book.
            ASSERT_FALSE(dragged.trainer_book_moves.empty());
            const std::string& uci = dragged.trainer_book_moves.front().uci;
            from = static_cast<std::uint8_t>((uci[0] - 'a') + 8 * (uci[1] - '1'));
            to = static_cast<std::uint8_t>((uci[2] - 'a') + 8 * (uci[3] - '1'));
        }

        auto answers = drag(dragged, from, to);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].from, from);
        ASSERT_EQ(answers[0].zones.size(), 1u); // only square zones are asked for
        EXPECT_EQ(answers[0].zones[0].id, std::to_string(to));
        click_click(clicked, from, to);

        ASSERT_GE(dragged.history.size(), 2u);
        EXPECT_EQ(dragged.history[1], clicked.history[1]);
        EXPECT_EQ(dragged.history, clicked.history);
        EXPECT_EQ(dragged.san_moves, clicked.san_moves);
        EXPECT_EQ(dragged.english_san_moves, clicked.english_san_moves);
        EXPECT_EQ(dragged.last_move, clicked.last_move);
        EXPECT_EQ(dragged.status, clicked.status);
        EXPECT_FALSE(dragged.selected_square);
    }
}

TEST_F(BoardDrop, ARefusedMoveIsRefusedAlikeWhenDropped)
{
    // Training with the explorer's answer: 1.d4 is not among its moves.
    auto prepared = [] {
        app::AppState state = fresh_state();
        app::update(state, Message::ModeSelected { PlayMode::Training });
        app::update(state, Message::MasterMovesReceived { start_key(), start_answer() });
        return state;
    };
    app::AppState dragged = prepared(), clicked = prepared();
    drag(dragged, d2, static_cast<std::uint8_t>(d2 + 16));
    click_click(clicked, d2, static_cast<std::uint8_t>(d2 + 16));
    EXPECT_EQ(dragged.history.size(), 1u);
    EXPECT_EQ(dragged.status, "Move not in PGN database!");
    EXPECT_EQ(dragged.status, clicked.status);
    // The knight's move is in it.
    drag(dragged, g1, f3);
    EXPECT_EQ(dragged.san_moves, (std::vector<std::string> { "Nf3" }));
}

TEST_F(BoardDrop, ADropOnItsOwnSquareOrOffTheBoardIsNoMove)
{
    app::AppState state = fresh_state();
    app::update(state, Message::ModeSelected { PlayMode::Classroom });
    auto answers = drag(state, e2, e2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].zones.size(), 1u);
    EXPECT_EQ(state.history.size(), 1u);
    EXPECT_FALSE(state.selected_square); // the press selected it; the drop lets it go

    ui.show(views::board_column(state, window));
    toolkit::Rect board = ui.rect(ui.find_id("board"));
    answers = drag(state, e2, toolkit::Point { board.right() + 40, board.y + 10 });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].zones.empty());
    EXPECT_EQ(state.history.size(), 1u);
}

TEST_F(BoardDrop, InPuzzleModeADropPlaysThePuzzleUntilItIsSolved)
{
    auto dropped_at_e2 = [](app::AppState& state) {
        return app::update(state, Message::PieceDropped { e2, toolkit::Point { 300, 300 }, {} });
    };
    app::AppState state = fresh_state();
    ASSERT_EQ(state.puzzle_solved, app::no_puzzle);
    EXPECT_TRUE(dropped_at_e2(state).is_none());

    // Black plays Kh8 on load; Ra8 mates.
    puzzles::Puzzle mate { "drop1", "6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", "g8h8 a1a8", 1500 };
    app::update(state, Message::SearchResultsLoaded { puzzles::PuzzleList { mate } });
    ASSERT_EQ(state.puzzle_solved, app::puzzle_unsolved);
    constexpr std::uint8_t a1 = 0, a8 = 56;
    auto answers = drag(state, a1, a8);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(state.puzzle_solved, app::puzzle_unsolved);
    EXPECT_EQ(state.puzzle_board.piece_at(a8),
        (chess::Piece { chess::Color::White, chess::PieceType::Rook }));
    EXPECT_TRUE(dropped_at_e2(state).is_none());
}

TEST(DropZonesFound, OnlyASquareZoneFirstInTheListMakesAMove)
{
    auto moved = [](std::vector<app::DropZone> zones) {
        app::AppState state = fresh_state();
        app::update(state, Message::ModeSelected { PlayMode::Classroom });
        app::update(state, Message::DropZonesFound { std::move(zones), e2 });
        return state.history.size() == 2;
    };
    EXPECT_TRUE(moved({ { "28", {} } }));
    EXPECT_TRUE(moved({ { "28", {} }, { "board", {} } }));
    EXPECT_FALSE(moved({ { "board", {} }, { "28", {} } }));
    EXPECT_FALSE(moved({}));
    EXPECT_FALSE(moved({ { "64", {} } }));
}

}
