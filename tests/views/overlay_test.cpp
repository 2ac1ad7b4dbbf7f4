// What the board overlay and the evaluation bar are given and what they paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "chess/fen.h"
#include "chess/san.h"
#include "model/state.h"
#include "views/board_overlay.h"
#include "views/eval_bar.h"

namespace {

using toolkit::draw::FillCircle;
using toolkit::draw::FillPolygon;
using toolkit::draw::FillRect;
using toolkit::draw::Line;
using toolkit::draw::StrokeCircle;

// Turns a FEN literal into a position and names the text if it does not parse. Callers pass
// complete FEN strings, with the side to move, castling rights and en passant square.
chess::Position fen(const char* text)
{
    auto position = chess::parse_fen(text);
    EXPECT_TRUE(position) << text;
    return *position;
}

// The game board at a position: its start position with no moves.
void set_game(app::AppState& state, const char* text)
{
    // Only the start is replaced. Moves already on the board stay and would then be applied to the
    // new position, so call this before any moves are played.
    state.board.start = fen(text);
}

// Each SAN text is read against the position reached so far, which is why the local copy is
// advanced after each move. Only the board's move list is filled: a test that needs san_moves or
// last_move sets them itself. A failed ASSERT leaves this helper, not the test that called it.
void play(app::AppState& state, std::initializer_list<const char*> sans)
{
    chess::Position position = state.board.start;
    for (const char* san : sans) {
        auto move = chess::parse_san(position, san);
        ASSERT_TRUE(move) << san;
        state.board.moves.push_back(*move);
        chess::make_move(position, *move);
    }
}

TEST(SquareCentre, BothOrientations)
{
    // Squares count from a1 = 0 along the rank to h8 = 63, and y grows downwards. With squares of
    // 10 and White at the bottom, a1 has its centre at x = 5 and y = 80 - 5 = 75. Turning the
    // board mirrors both axes.
    EXPECT_EQ(views::square_center(0, 10, true), (toolkit::Point { 5, 75 }));
    EXPECT_EQ(views::square_center(0, 10, false), (toolkit::Point { 75, 5 }));
    EXPECT_EQ(views::square_center(63, 10, true), (toolkit::Point { 75, 5 }));
    EXPECT_EQ(views::square_center(64 + 63, 10, true), (toolkit::Point { 75, 5 })); // low six bits
}

TEST(OverlayInputs, DotsRingsAndEnPassant)
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    // White pawn on e5 may take d6 en passant or the knight on f6, or push to e6.
    set_game(state, "4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 1");
    // e5 is file 4 and rank index 4, so 4 * 8 + 4 = 36.
    state.selected_square = 36; // e5
    auto o = views::overlay_for(state, 50, false);
    EXPECT_EQ(o.move_dots, (std::vector<views::Square> { 44 })); // e6
    // The order in which the captures are listed is not part of the check, so they are sorted
    // first.
    std::sort(o.capture_squares.begin(), o.capture_squares.end());
    // An en passant target has no piece on it. Telling captures from quiet moves by looking at the
    // target square alone would turn d6 into a dot.
    EXPECT_EQ(o.capture_squares, (std::vector<views::Square> { 43, 45 })); // d6 is empty

    state.selected_square.reset();
    o = views::overlay_for(state, 50, false);
    EXPECT_TRUE(o.move_dots.empty());
    EXPECT_TRUE(o.capture_squares.empty());

    state.selected_square = 20; // an empty square
    o = views::overlay_for(state, 50, false);
    EXPECT_TRUE(o.move_dots.empty() && o.capture_squares.empty());
}

TEST(OverlayInputs, TargetsComeFromThePuzzleBoardInPuzzleMode)
{
    app::AppState state;
    state.mode = board::PlayMode::Puzzle;
    // The king on e1 stops the rook after d1, which leaves 7 squares up the file and 3 along the
    // rank. The game board stays at its default, so a result taken from the wrong board would not
    // give 10.
    state.puzzle_board = fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    state.selected_square = 0; // the rook on a1 of the puzzle board
    auto o = views::overlay_for(state, 50, false);
    EXPECT_EQ(o.move_dots.size(), 10u); // a2-a8 and b1-d1
}

TEST(OverlayInputs, MateSquareByMode)
{
    app::AppState state;
    // White has been mated by the queen on h4, so the marked square is e1, number 4.
    const char* mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
    set_game(state, mated);
    for (auto mode : { board::PlayMode::Classroom, board::PlayMode::Engine,
             board::PlayMode::Training, board::PlayMode::Puzzle }) {
        state.mode = mode;
        EXPECT_EQ(views::overlay_for(state, 50, false).mate_square, std::optional<views::Square>(4))
            << int(mode);
    }
    // The position is still mate; only the mode has changed, and in Course mode no mate is marked.
    state.mode = board::PlayMode::Course;
    EXPECT_FALSE(views::overlay_for(state, 50, false).mate_square);

    // In Puzzle mode a mate on the puzzle board counts when the game is not mated.
    set_game(state, app::start_fen);
    state.mode = board::PlayMode::Puzzle;
    state.puzzle_board = fen(mated);
    EXPECT_EQ(views::overlay_for(state, 50, false).mate_square, std::optional<views::Square>(4));
    // The puzzle board still holds the mate, but outside Puzzle mode it is not looked at.
    state.mode = board::PlayMode::Classroom;
    EXPECT_FALSE(views::overlay_for(state, 50, false).mate_square);
}

TEST(OverlayInputs, EngineArrowsFollowTheSwitchAndTheStatus)
{
    app::AppState state;
    state.engine_arrow = app::SquarePair { 12, 28 };
    // The three slots are optional one by one, and the last is left empty here.
    state.engine_line_arrows
        = { app::SquarePair { 12, 28 }, app::SquarePair { 6, 21 }, std::nullopt };
    state.view_flags.engine_hints = true;
    auto o = views::overlay_for(state, 50, false);
    EXPECT_TRUE(o.engine_arrow);
    EXPECT_TRUE(o.engine_line_arrows[1]);

    // A status containing "Wrong" or "Oops" hides the main arrow only. The line arrows stay, so
    // the two kinds are checked apart.
    for (const char* status : { "Wrong move", "Oops, try again" }) {
        state.status = status;
        o = views::overlay_for(state, 50, false);
        EXPECT_FALSE(o.engine_arrow) << status;
        EXPECT_TRUE(o.engine_line_arrows[0]) << status;
    }
    state.status = "wrong move"; // the test is case-sensitive
    EXPECT_TRUE(views::overlay_for(state, 50, false).engine_arrow);

    // The switch overrides everything: the status at this point would allow the main arrow, yet
    // both kinds disappear.
    state.view_flags.engine_hints = false;
    o = views::overlay_for(state, 50, false);
    EXPECT_FALSE(o.engine_arrow);
    EXPECT_FALSE(o.engine_line_arrows[0] || o.engine_line_arrows[1] || o.engine_line_arrows[2]);
}

TEST(OverlayInputs, BookAndMasterArrowsByMode)
{
    app::AppState state;
    // Of the four book moves only e2e4 can become an arrow; each of the others fails for a
    // different reason. Squares 12 and 28 are e2 and e4.
    state.trainer_book_moves = { { "e2e4", 10 }, { "e7e5", 5 }, { "g1", 3 }, { "z9e4", 1 } };
    state.master_arrows = { { 11, 27 } };
    state.mode = board::PlayMode::Course;
    auto o = views::overlay_for(state, 50, false);
    // e7e5 is Black's piece while White moves; "g1" is short; z9 is no square.
    EXPECT_EQ(o.course_arrows, (std::vector<views::Arrow> { { 12, 28 } }));
    EXPECT_TRUE(o.training_arrows.empty());

    state.mode = board::PlayMode::Training;
    o = views::overlay_for(state, 50, false);
    EXPECT_TRUE(o.course_arrows.empty());
    EXPECT_EQ(o.training_arrows, (std::vector<views::Arrow> { { 11, 27 } }));

    // Course shows the book moves, Training the master moves, Classroom both and Puzzle neither.
    // The same data stays in the state throughout, so the mode alone decides.
    state.mode = board::PlayMode::Classroom;
    o = views::overlay_for(state, 50, false);
    EXPECT_EQ(o.course_arrows.size(), 1u);
    EXPECT_EQ(o.training_arrows.size(), 1u);

    state.mode = board::PlayMode::Puzzle;
    o = views::overlay_for(state, 50, false);
    EXPECT_TRUE(o.course_arrows.empty() && o.training_arrows.empty());
}

TEST(OverlayInputs, BadgeOfTheLastMove)
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    // The board's moves, the SAN list and the last move are separate fields, so all three are set
    // to describe the same game, with e7 to e5 (52 to 36) as its last move.
    play(state, { "e4", "e5" });
    state.san_moves = { "e4", "e5" };
    state.last_move = { 52, 36 };
    state.review = { { 0, "Blunder" } };
    auto o = views::overlay_for(state, 50, false);
    // The badge belongs to the last move, which has index 1 after two moves. The label at index 0
    // is for White's e4 and must not be borrowed. The square is still given, with a fully
    // transparent colour.
    EXPECT_FALSE(o.badge_label); // no label for move index 1
    EXPECT_EQ(o.badge_color.a, 0.0f);
    EXPECT_EQ(o.badge_square, std::optional<views::Square>(36));

    state.review[1] = "Best Move";
    o = views::overlay_for(state, 50, false);
    EXPECT_EQ(o.badge_label, std::optional<std::string>("Best Move"));
    EXPECT_EQ(o.badge_color, toolkit::Color::rgb(0.5f, 0.75f, 0.2f));

    struct Case {
        const char* label;
        toolkit::Color color;
        const char* glyph;
        float size;
    };
    // Labels such as "Great find" and "Missed win" are recognised by a word in them. The size is a
    // fraction of the square: 0.26 for a lone "?" or "!", 0.22 for the rest.
    const Case cases[] = {
        { "Blunder", toolkit::Color::rgb(0.9f, 0.15f, 0.15f), "??", 0.22f },
        { "Mistake", toolkit::Color::rgb(0.95f, 0.55f, 0.1f), "?", 0.26f },
        { "Inaccuracy", toolkit::Color::rgb(0.9f, 0.8f, 0.2f), "?!", 0.22f },
        { "Best Move", toolkit::Color::rgb(0.5f, 0.75f, 0.2f), "\u2605", 0.22f },
        { "Excellent", toolkit::Color::rgb(0.4f, 0.6f, 0.4f), "\u2713", 0.22f },
        { "Good Move", toolkit::Color::rgb(0.4f, 0.6f, 0.4f), "\u2713", 0.22f },
        { "Great find", toolkit::Color::rgb(0.2f, 0.5f, 0.8f), "!", 0.26f },
        { "Missed win", toolkit::Color::rgb(1.0f, 0.3f, 0.4f), "\u2717", 0.22f },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(views::badge_color(c.label), c.color) << c.label;
        EXPECT_EQ(views::badge_glyph(c.label), (std::pair<std::string, float>(c.glyph, c.size)))
            << c.label;
    }
}

TEST(OverlayDrawing, EmptyOverlayPaintsNothing)
{
    views::BoardOverlay o;
    o.square_size = 50;
    EXPECT_TRUE(views::draw_overlay(o, { 400, 400 }).shapes.empty());
}

TEST(OverlayDrawing, SameSquareArrowFillsItsSquare)
{
    views::BoardOverlay o;
    o.square_size = 50;
    // An arrow from a square to itself has no direction to draw, so it becomes a filled square. a1
    // lies at the bottom left of a 400 board, hence its top edge at 400 - 50 = 350.
    o.pending_arrow = views::Arrow { 0, 0 };
    auto g = views::draw_overlay(o, { 400, 400 });
    ASSERT_EQ(g.shapes.size(), 1u);
    auto* rect = std::get_if<FillRect>(&g.shapes[0]);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->rect, (toolkit::Rect { 0, 350, 50, 50 }));
    EXPECT_EQ(rect->color, (toolkit::Color { 0.9f, 0.2f, 0.1f, 0.65f }));
}

TEST(OverlayDrawing, MarkersInTheirOrderAndSwitchesHideTrainingArrows)
{
    views::BoardOverlay o;
    o.square_size = 40;
    o.mate_square = 4;
    o.move_dots = { 20 };
    o.capture_squares = { 28 };
    o.user_arrows = { { 12, 28 } };
    // Training and course arrows are filled in while their switches are still off, so the count of
    // 8 shapes shows that they are skipped.
    o.training_arrows = { { 1, 18 } };
    o.course_arrows = { { 6, 21 } };
    o.badge_label = "Mistake";
    o.badge_square = 28;
    o.badge_color = views::badge_color("Mistake");
    auto g = views::draw_overlay(o, { 320, 320 });
    // mate, dot, ring, shaft + head, white rim, disc, glyph
    ASSERT_EQ(g.shapes.size(), 8u);
    // The shapes are read by position because later ones are painted over earlier ones: the badge
    // has to come last to stay visible above the arrow that ends on its square.
    auto* mate = std::get_if<FillCircle>(&g.shapes[0]);
    ASSERT_TRUE(mate);
    EXPECT_FLOAT_EQ(mate->radius, 18);
    EXPECT_EQ(mate->color, (toolkit::Color { 1, 0, 0, 0.6f }));
    EXPECT_TRUE(std::holds_alternative<FillCircle>(g.shapes[1]));
    auto* ring = std::get_if<StrokeCircle>(&g.shapes[2]);
    ASSERT_TRUE(ring);
    EXPECT_FLOAT_EQ(ring->width, 0.08f * 40);
    auto* shaft = std::get_if<Line>(&g.shapes[3]);
    ASSERT_TRUE(shaft);
    EXPECT_EQ(shaft->cap, toolkit::draw::LineCap::Round);
    EXPECT_FLOAT_EQ(shaft->width, 0.12f * 40);
    auto* head = std::get_if<FillPolygon>(&g.shapes[4]);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->points[0], views::square_center(28, 40, true)); // the tip
    auto* rim = std::get_if<FillCircle>(&g.shapes[5]);
    ASSERT_TRUE(rim);
    // The rim reaches 2 beyond the disc's radius of 0.22 * 40 = 8.8, so it is 10.8 in all.
    EXPECT_FLOAT_EQ(rim->radius, 0.22f * 40 + 2);
    toolkit::Point c = views::square_center(28, 40, true);
    // The badge sits towards the square's upper right corner: on this square of 40 it is moved 14
    // right and 14 up from the centre.
    EXPECT_FLOAT_EQ(rim->center.x, c.x + 14);
    EXPECT_FLOAT_EQ(rim->center.y, c.y - 14);
    auto* glyph = std::get_if<toolkit::draw::Text>(&g.shapes[7]);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->content, "?");
    EXPECT_FLOAT_EQ(glyph->size, 0.26f * 40);

    // Each of the two arrows adds a shaft and a head, so 8 shapes become 12.
    o.show_training_arrows = true;
    o.show_course_arrows = true;
    EXPECT_EQ(views::draw_overlay(o, { 320, 320 }).shapes.size(), 12u);

    // The badge is made of rim, disc and glyph, so without it 12 shapes become 9.
    o.badge_label.reset(); // a square without a label draws no badge
    EXPECT_EQ(views::draw_overlay(o, { 320, 320 }).shapes.size(), 9u);
}

TEST(OverlayDrawing, ArrowHeadGeometry)
{
    toolkit::draw::Frame frame({ 400, 400 });
    // A vertical arrow keeps the arithmetic simple: shaft and head are symmetric about x = 25, the
    // middle of the first file.
    views::draw_arrow(frame, true, 0, 8, 50, toolkit::Color::rgb(1, 0, 0)); // a1 to a2, upwards
    auto& shapes = frame.geometry().shapes;
    ASSERT_EQ(shapes.size(), 2u);
    auto* head = std::get_if<FillPolygon>(&shapes[1]);
    ASSERT_TRUE(head);
    ASSERT_EQ(head->points.size(), 3u);
    // Pointing up, the two back corners lie 0.28·s·cos(30°) below the tip, mirrored.
    EXPECT_NEAR(head->points[1].y - head->points[0].y, 14 * std::cos(0.5235988f), 1e-3);
    // Both back corners must lie equally far from the shaft, on opposite sides of it.
    EXPECT_NEAR(head->points[1].x - 25, -(head->points[2].x - 25), 1e-3);
}

TEST(EvalBar, WhiteShareAndLayout)
{
    // The shares fit the logistic curve 1 / (1 + exp(-0.4 * eval)). For 5 that is 1 / (1 + 0.135)
    // = 0.881, and -1 gives 1 - 0.599 = 0.401.
    const std::pair<float, float> shares[] = { { 0, 0.5f }, { 1, 0.599f }, { 2, 0.690f },
        { 3, 0.769f }, { 5, 0.881f }, { 10, 0.982f }, { -1, 0.401f } };
    for (auto [eval, share] : shares)
        EXPECT_NEAR(views::white_share(eval), share, 0.0005f) << eval;
    // Extreme values have to approach the ends of the bar without overflowing or leaving the
    // range.
    EXPECT_NEAR(views::white_share(100), 1.0f, 1e-6);
    EXPECT_NEAR(views::white_share(-100), 0.0f, 1e-6);

    // The background is painted first and White's part over it, so the second shape is the one to
    // measure.
    auto white_part = [](views::EvalBar bar) {
        auto g = views::draw_eval_bar(bar, { 15, 400 });
        EXPECT_EQ(g.shapes.size(), 2u);
        return std::get<FillRect>(g.shapes.at(1));
    };
    // An even evaluation gives White half of 400, so the part is 200 high. It starts at y = 200
    // when White is at the bottom and at 0 when the bar is turned.
    auto bottom = white_part({ 0, true, true });
    EXPECT_EQ(bottom.rect, (toolkit::Rect { 0, 200, 15, 200 }));
    EXPECT_EQ(bottom.color, (toolkit::Color { 0.9f, 0.9f, 0.9f, 1 }));
    auto top = white_part({ 0, false, true });
    EXPECT_EQ(top.rect, (toolkit::Rect { 0, 0, 15, 200 }));

    // With the last flag off, the evaluation of 7 has no effect: one grey rectangle is painted and
    // no White part.
    auto off = views::draw_eval_bar({ 7, true, false }, { 15, 400 });
    ASSERT_EQ(off.shapes.size(), 1u);
    EXPECT_EQ(std::get<FillRect>(off.shapes[0]).color, (toolkit::Color { 0.5f, 0.5f, 0.5f, 1 }));
}

}
