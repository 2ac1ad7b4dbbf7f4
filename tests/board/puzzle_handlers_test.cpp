/*
 * Plays a three-puzzle search result by sending messages to app::update and reading one AppState
 * after each. The steps depend on each other: loading the results puts the first puzzle on the
 * board, two clicks make a move, and stepping or typing a number changes the puzzle. Status texts
 * are compared with their English translations.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include "app/update.h"
#include "chess/uci.h"
#include "lang/lang.h"
#include "model/state.h"
#include "puzzles/puzzle_search.h"

namespace {
// The name must be a real square such as "e8", as the parse result is dereferenced directly.
app::Message::SquareClicked click(const char* square)
{
    return { static_cast<std::uint8_t>(*chess::parse_square(square)) };
}
}

TEST(PuzzleHandlers, PlayTheSearchResultsThroughUpdate)
{
    std::filesystem::current_path(TNK_SOURCE_DIR "/data");
    app::AppState state;
    state.settings.play_sound = false;
    state.settings.auto_load_next = false;
    auto found = puzzles::search_puzzle_csv(TNK_TEST_DIR "/fixtures/three_puzzles.csv", {});
    testing::internal::CaptureStdout();
    app::update(state, app::Message::SearchResultsLoaded { found });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FOUND PUZZLES = 3\n");

    app::update(state, app::Message::SquareClicked { click("e8") }); // the opponent's piece
    EXPECT_FALSE(state.selected_square);
    app::update(state, app::Message::SquareClicked { click("d2") });
    EXPECT_TRUE(state.selected_square);
    // The second click completes the move d2 to e1, which uses up the selection.
    app::update(state, app::Message::SquareClicked { click("e1") });
    EXPECT_FALSE(state.selected_square);
    EXPECT_EQ(state.status, app::translate(app::Language::English, "correct_move"));
    app::update(state, app::Message::HintRequested {});
    EXPECT_EQ(state.hint_square, click("e1").square);

    app::update(state, app::Message::NextPuzzle {});
    EXPECT_EQ(state.puzzle_index, 1u);
    app::update(state, app::Message::PreviousPuzzle {});
    EXPECT_EQ(state.puzzle_index, 0u);
    state.puzzle_number_text = "3";
    app::update(state, app::Message::GoToPuzzle {});
    EXPECT_EQ(state.puzzle_index, 2u);
    // With the promotion piece left at its default, g8 is the wrong move here.
    app::update(state, app::Message::SquareClicked { click("g7") });
    app::update(state, app::Message::SquareClicked { click("g8") });
    EXPECT_EQ(state.status, app::translate(app::Language::English, "wrong_move_white_play"));
    app::update(state, app::Message::RetryPuzzle {});
    EXPECT_EQ(state.status, app::translate(app::Language::English, "white_to_move"));
}
