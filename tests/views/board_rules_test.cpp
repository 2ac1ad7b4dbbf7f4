// The board column's pure rules: square size, orientation, colours, highlights, glyphs, piece
// images and the players' material.
#include <gtest/gtest.h>

#include "chess/fen.h"
#include "model/state.h"
#include "views/board_grid.h"
#include "views/main_view.h"
#include "views/piece_images.h"
#include "views/player_bars.h"

namespace {

chess::Position fen(const char* text)
{
    auto position = chess::parse_fen(text);
    EXPECT_TRUE(position) << text;
    return *position;
}

// The board gets the smaller of the width and height left after the margins, divided by 8, rounded
// down to whole pixels and never below 25. Third case: 1010 - 440 - 20 - 20 = 530 and 680 - 130 -
// 20 = 530, and 530 / 8 = 66.25 gives 66.
TEST(SquareSize, FollowsTheMarginsOfEachPanelAndSwitch)
{
    struct Case {
        toolkit::Size area;
        bool right_panel, coordinates, eval_bar;
        float expected;
    };
    const Case cases[] = {
        { { 1010, 680 }, true, false, true, 68 }, // min(550, 550) / 8 = 68.75
        { { 1010, 680 }, false, false, false, 70 }, // min(830, 560)
        { { 1010, 680 }, true, true, true, 66 }, // min(530, 530)
        { { 1400, 400 }, true, false, false, 33 }, // height decides: 270 / 8
        { { 1010, 1000 }, true, false, true, 68 }, // the right column keeps its 440 px
        { { 300, 200 }, true, false, false, 25 }, // below the floor of 25
        { { 0, 0 }, false, true, true, 25 },
    };
    // The results are whole numbers, which floats hold exactly, so plain equality is enough.
    for (const Case& c : cases)
        EXPECT_EQ(
            views::square_size_for(c.area, c.right_panel, c.coordinates, c.eval_bar), c.expected)
            << c.area.width << "x" << c.area.height;
}

// The board is flipped when exactly one of the two settings asks for it. The steps walk through
// all four combinations on one state, so their order matters.
TEST(Orientation, PuzzleSideAndFlipSwitchCancelOut)
{
    app::AppState state;
    EXPECT_FALSE(views::is_flipped(state));
    state.puzzle_side = 1;
    EXPECT_TRUE(views::is_flipped(state));
    state.settings_tab.flip_board = true;
    EXPECT_FALSE(views::is_flipped(state));
    state.puzzle_side = 0;
    EXPECT_TRUE(views::is_flipped(state));
}

TEST(Orientation, RowsAndColumnsMapToSquares)
{
    // Not flipped: a8 top left, h1 bottom right. Flipped: h1 top left, a1 top right.
    EXPECT_EQ(views::square_at(0, 0, false), 56);
    // Unflipped, the square is (7 - row) * 8 + column; flipped, it is row * 8 + (7 - column).
    EXPECT_EQ(views::square_at(7, 7, false), 7);
    EXPECT_EQ(views::square_at(0, 0, true), 7);
    // The first argument is the column and the second the row. The cases above pass equal numbers
    // and could not tell a swap; this one and the next can.
    EXPECT_EQ(views::square_at(7, 0, true), 0);
    EXPECT_EQ(views::square_at(0, 7, true), 63);
}

// A square is dark when file plus rank, both from 0, is even: h8 gives 7 + 7 = 14, h1 gives 7 + 0
// = 7. The number's own parity is not enough, since 7 and 8 are both light.
TEST(SquareColour, A1IsDarkAndColoursAlternate)
{
    EXPECT_TRUE(views::is_dark_square(0)); // a1
    EXPECT_FALSE(views::is_dark_square(1)); // b1
    EXPECT_FALSE(views::is_dark_square(8)); // a2
    EXPECT_TRUE(views::is_dark_square(63)); // h8
    EXPECT_FALSE(views::is_dark_square(7)); // h1
}

// One state is carried through three stages. Its selected square, last move and hint share no
// square, so each check points to a single reason for the highlight.
TEST(Highlights, DependOnModeAndPuzzleProgress)
{
    app::AppState state;
    state.selected_square = 12;
    state.last_move = { 1, 18 };
    state.hint_square = 30;

    state.mode = board::PlayMode::Puzzle;
    state.puzzle_solved = app::puzzle_unsolved;
    for (std::uint8_t sq : { 12, 1, 18, 30 })
        EXPECT_TRUE(views::is_highlighted(state, sq)) << int(sq);
    // Square 2 plays none of these parts.
    EXPECT_FALSE(views::is_highlighted(state, 2));

    state.puzzle_solved = app::puzzle_done; // only the selected square stays
    EXPECT_TRUE(views::is_highlighted(state, 12));
    for (std::uint8_t sq : { 1, 18, 30 })
        EXPECT_FALSE(views::is_highlighted(state, sq)) << int(sq);

    state.mode = board::PlayMode::Classroom; // the hint is a puzzle's only
    // puzzle_solved still says done here, so seeing the last move again shows that a finished
    // puzzle hides it in Puzzle mode only.
    EXPECT_TRUE(views::is_highlighted(state, 1));
    EXPECT_TRUE(views::is_highlighted(state, 18));
    EXPECT_FALSE(views::is_highlighted(state, 30));
}

// The letter names the piece and its colour, and its case the square: lower for light, upper for
// dark. These are not FEN letters: "N" is a black bishop on a dark square, and a white knight is
// "h" or "H".
TEST(DiagramGlyphs, FollowTheFontsLetters)
{
    using chess::Color;
    using chess::PieceType;
    EXPECT_EQ(views::alpha_glyph(std::nullopt, true), "+");
    EXPECT_EQ(views::alpha_glyph(std::nullopt, false), " ");
    EXPECT_EQ(views::alpha_glyph(chess::Piece { Color::White, PieceType::Knight }, false), "h");
    EXPECT_EQ(views::alpha_glyph(chess::Piece { Color::White, PieceType::Knight }, true), "H");
    EXPECT_EQ(views::alpha_glyph(chess::Piece { Color::Black, PieceType::Bishop }, true), "N");
    EXPECT_EQ(views::alpha_glyph(chess::Piece { Color::Black, PieceType::Queen }, false), "w");
    EXPECT_EQ(views::alpha_glyph(chess::Piece { Color::Black, PieceType::Pawn }, true), "O");
    EXPECT_EQ(views::alpha_glyph(chess::Piece { Color::Black, PieceType::King }, true), "L");
}

TEST(PieceImages, PathsOrderAndFolders)
{
    auto images = views::load_piece_images(app::PieceTheme::Cburnett);
    EXPECT_EQ(images.files[5], "pieces/cburnett/wK.svg");
    EXPECT_EQ(images.files[1], "pieces/cburnett/wR.svg"); // the rook before the knight
    EXPECT_EQ(images.files[2], "pieces/cburnett/wN.svg");
    // Black's files follow White's six in the same order, so the black knight is at 6 + 2 = 8 and
    // the black queen at 6 + 4 = 10.
    EXPECT_EQ(images.files[8], "pieces/cburnett/bN.svg");
    EXPECT_EQ(
        images.of({ chess::Color::Black, chess::PieceType::Bishop }), "pieces/cburnett/bB.svg");

    // A font theme still has image files, in a folder whose name contains spaces.
    auto alpha = views::load_piece_images(app::PieceTheme::FontAlpha);
    EXPECT_EQ(alpha.files[10], "pieces/Paper - chess alpha/bQ.svg");

    // This list is indexed by promotion code, not by the order of files: the knight is 1 here but
    // 2 there.
    auto icons = views::load_white_piece_icons(app::PieceTheme::Staunty);
    ASSERT_EQ(icons.size(), 5u);
    EXPECT_EQ(icons[1], "pieces/staunty/wN.svg"); // promotion code 1 is the knight
    EXPECT_EQ(icons[4], "pieces/staunty/wQ.svg");

    // A theme number outside the known ones falls back to the cburnett folder instead of failing.
    EXPECT_EQ(views::piece_folder(static_cast<app::PieceTheme>(40)), "cburnett");
}

// Captures are worked out from the position alone, by comparing the men on the board with a full
// set. Each list is named after the colour of the lost men, not of the side that took them.
TEST(Material, CapturedPiecesAndAdvantage)
{
    auto start = views::count_material(chess::start_position());
    EXPECT_TRUE(start.white_captured.empty());
    EXPECT_TRUE(start.black_captured.empty());
    EXPECT_EQ(start.white, start.black);

    // White has taken a knight, Black a pawn and a queen; White has a second queen.
    auto m = views::count_material(fen("r1b1kbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1"));
    // The b8 and d8 squares are empty, so Black lacks a knight and a queen. The list puts the
    // queen first, whatever the order on the board.
    ASSERT_EQ(m.black_captured.size(), 2u);
    EXPECT_EQ(m.black_captured[0].type, chess::PieceType::Queen); // queen before knight
    EXPECT_EQ(m.black_captured[1].type, chess::PieceType::Knight);
    // White lacks only the pawn on h2.
    ASSERT_EQ(m.white_captured.size(), 1u);
    EXPECT_EQ(m.white_captured[0].type, chess::PieceType::Pawn);

    auto promoted = views::count_material(fen("4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1"));
    // Two queens at 9 points each; the king adds nothing.
    EXPECT_EQ(promoted.white, 18); // two queens count, nothing is taken from Black's list
    // White's other men are missing and may well be listed, so the test counts queens instead of
    // expecting an empty list. One queen more than a full set must not show up as a captured one.
    EXPECT_EQ(std::count_if(promoted.white_captured.begin(), promoted.white_captured.end(),
                  [](auto p) { return p.type == chess::PieceType::Queen; }),
        0);
}

TEST(PlayerBars, LabelsSidesAndAdvantage)
{
    app::AppState state;
    // White took a knight.
    auto shown = fen("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    state.mode = board::PlayMode::Puzzle;
    // The first bar is the upper one. Unflipped, that is Black's, so White's gain shows at the
    // bottom.
    auto [top, bottom] = views::player_bars(state, shown, false);
    EXPECT_EQ(top.label, "Puzzle (Tactics)");
    EXPECT_EQ(bottom.label, "You (1556)");
    // A knight is worth 3. Each bar lists the men its side has taken, so White's holds a black
    // knight.
    EXPECT_EQ(bottom.advantage, 3);
    ASSERT_EQ(bottom.captured.size(), 1u);
    EXPECT_EQ(bottom.captured[0], (chess::Piece { chess::Color::Black, chess::PieceType::Knight }));
    EXPECT_TRUE(top.captured.empty());
    // The side that is behind must show no lead; whether that is zero or a negative number is left
    // open.
    EXPECT_LT(top.advantage, 1);

    auto [ftop, fbottom] = views::player_bars(state, shown, true);
    EXPECT_EQ(ftop.advantage, 3); // White's side is on top when flipped
    EXPECT_EQ(ftop.captured.size(), 1u);

    struct Case {
        board::PlayMode mode;
        std::uint8_t human;
        bool flipped;
        const char* top;
        const char* bottom;
    };
    // A human side of 0 is White and 1 is Black. Playing Black puts "You" on top, and flipping
    // brings it back down, because the flip is passed in separately and does not follow from the
    // side. Classroom has no "You": its bars are named by colour and only the flip moves them.
    const Case cases[] = {
        { board::PlayMode::Engine, 0, false, "Stockfish (3200)", "You (1556)" },
        { board::PlayMode::Engine, 1, false, "You (1556)", "Stockfish (3200)" },
        { board::PlayMode::Engine, 1, true, "Stockfish (3200)", "You (1556)" },
        { board::PlayMode::Training, 1, false, "You (1556)", "Masters DB" },
        { board::PlayMode::Course, 0, false, "Theory (GM)", "You (1556)" },
        { board::PlayMode::Classroom, 0, false, "Black Player", "White Player" },
        { board::PlayMode::Classroom, 0, true, "White Player", "Black Player" },
    };
    // The state is reused, so each case sets both fields it depends on; the other fields keep
    // their values.
    for (const Case& c : cases) {
        state.mode = c.mode;
        state.human_side = c.human;
        auto [t, b] = views::player_bars(state, chess::start_position(), c.flipped);
        EXPECT_EQ(t.label, c.top) << int(c.mode) << " " << int(c.human) << c.flipped;
        EXPECT_EQ(b.label, c.bottom) << int(c.mode) << " " << int(c.human) << c.flipped;
    }
    // The picture is chosen from the label's text: a robot, an open book or a globe. Rewording a
    // label in player_bars can therefore change its picture.
    EXPECT_EQ(views::bar_emoji("Stockfish (3200)"), "\U0001F916");
    EXPECT_EQ(views::bar_emoji("Theory (GM)"), "\U0001F4D6");
    EXPECT_EQ(views::bar_emoji("Masters DB"), "\U0001F30D");
    EXPECT_EQ(views::bar_emoji(""), "\U0001F464");
}

}
