/*
 * Works in two steps: overlay_for gathers from the application state what lies over the squares,
 * and draw_overlay turns that record into shapes. Squares stay numbers from 0 to 63 until
 * square_center makes them pixels, the one place where the board's orientation counts. Shapes
 * drawn later cover earlier ones, so the mate mark lies lowest, then the target marks, the arrows
 * and the badge. The training and course flags are tested while drawing, the engine flag already
 * while gathering.
 */
#include "views/board_overlay.h"

#include <cmath>
#include "chess/movegen.h"
#include "chess/uci.h"
#include "model/state.h"
#include "views/shown_board.h"

namespace views {
namespace {
    using toolkit::Color;
    using toolkit::Point;

    constexpr Color user_arrow_color { 1.0f, 0.55f, 0.0f, 0.85f };
    constexpr Color hint_arrow_color { 0.1f, 0.8f, 0.1f, 0.8f };
    constexpr Color engine_arrow_color { 0.1f, 0.4f, 0.9f, 0.8f };
    // Indexed by engine line: the first is the brightest and most opaque, and the later ones fade.
    constexpr std::array<Color, 3> engine_line_colors { Color { 0.0f, 0.9f, 0.0f, 0.7f },
        Color { 0.0f, 0.8f, 0.0f, 0.6f }, Color { 0.0f, 0.7f, 0.0f, 0.5f } };
    constexpr Color training_arrow_color { 0.9f, 0.2f, 0.2f, 0.4f };
    constexpr Color course_arrow_color { 1.0f, 0.8f, 0.0f, 0.45f };
    constexpr Color same_square_color { 0.9f, 0.2f, 0.1f, 0.65f };
    constexpr float pi_6 = 0.5235988f;

    // In a checkmate the side to move is the mated one, so its king is the one to mark.
    std::optional<Square> mate_square_of(const chess::Position& position)
    {
        if (!chess::is_checkmate(position))
            return std::nullopt;
        return Square(position.king_square(position.side_to_move()));
    }

    std::optional<Arrow> arrow_of(const std::optional<app::SquarePair>& pair)
    {
        if (!pair)
            return std::nullopt;
        return Arrow { pair->first, pair->second };
    }
}

// Pixel y grows downwards, so with white at the bottom rank 7 is at the top. For s = 60, square 12
// (e2) has file 4 and rank 1 and its centre is (270, 390); with black at the bottom it is (210,
// 90).
Point square_center(Square square, float s, bool white_at_bottom)
{
    int file = square & 7;
    int rank = (square >> 3) & 7;
    if (white_at_bottom)
        return { (float(file) + 0.5f) * s, (7.0f - float(rank) + 0.5f) * s };
    return { (7.0f - float(file) + 0.5f) * s, (float(rank) + 0.5f) * s };
}

void draw_arrow(
    toolkit::draw::Frame& frame, bool white_at_bottom, Square from, Square to, float s, Color color)
{
    Point a = square_center(from, s, white_at_bottom);
    // An arrow without length has no direction for its head, so the square is filled instead, in a
    // fixed colour and not the one passed in. The mask matches square_center, which also uses just
    // the low six bits.
    if ((from & 63) == (to & 63)) {
        frame.fill_rectangle({ a.x - 0.5f * s, a.y - 0.5f * s, s, s }, same_square_color);
        return;
    }
    Point b = square_center(to, s, white_at_bottom);
    frame.line(a, b, color, 0.12f * s, toolkit::draw::LineCap::Round);
    // The tip is the centre of the target, and the two back corners lie 0.28 s behind it, 30
    // degrees to either side of the shaft. For an arrow pointing right they are about 0.24 s to
    // the left of the tip and 0.14 s above and below it.
    float angle = std::atan2(b.y - a.y, b.x - a.x);
    float length = 0.28f * s;
    frame.fill_polygon(
        { b, { b.x - length * std::cos(angle - pi_6), b.y - length * std::sin(angle - pi_6) },
            { b.x - length * std::cos(angle + pi_6), b.y - length * std::sin(angle + pi_6) } },
        color);
}

// Finds the word anywhere in the label, with regard to case, and the first table entry that
// matches wins: a label with both "Mistake" and "Best" gives "?". The number is the text size as a
// fraction of the square's side; a label without a known word gets a tick.
std::pair<std::string, float> badge_glyph(const std::string& label)
{
    static const std::array<std::pair<const char*, std::pair<const char*, float>>, 8> table { {
        { "Blunder", { "??", 0.22f } },
        { "Mistake", { "?", 0.26f } },
        { "Miss", { "\u2717", 0.22f } },
        { "Inaccuracy", { "?!", 0.22f } },
        { "Brilliant", { "!!", 0.22f } },
        { "Great", { "!", 0.26f } },
        { "Best", { "\u2605", 0.22f } },
        { "Book", { "\U0001F4D6", 0.22f } },
    } };
    for (const auto& [word, glyph] : table)
        if (label.find(word) != std::string::npos)
            return { glyph.first, glyph.second };
    return { "\u2713", 0.22f };
}

// Matches like badge_glyph, so the shared words should keep the same order in both tables, or
// glyph and colour could come from different words. "Book" has no entry here and takes the
// fallback green.
Color badge_color(const std::string& label)
{
    static const std::array<std::pair<const char*, Color>, 7> table { {
        { "Blunder", Color::rgb(0.9f, 0.15f, 0.15f) },
        { "Mistake", Color::rgb(0.95f, 0.55f, 0.1f) },
        { "Miss", Color::rgb(1.0f, 0.3f, 0.4f) },
        { "Inaccuracy", Color::rgb(0.9f, 0.8f, 0.2f) },
        { "Brilliant", Color::rgb(0.1f, 0.7f, 0.8f) },
        { "Great", Color::rgb(0.2f, 0.5f, 0.8f) },
        { "Best", Color::rgb(0.5f, 0.75f, 0.2f) },
    } };
    for (const auto& [word, color] : table)
        if (label.find(word) != std::string::npos)
            return color;
    return Color::rgb(0.4f, 0.6f, 0.4f);
}

toolkit::draw::Geometry draw_overlay(const BoardOverlay& o, toolkit::Size bounds)
{
    toolkit::draw::Frame frame(bounds);
    const float s = o.square_size;
    const bool w = o.white_at_bottom;
    if (o.mate_square)
        frame.fill_circle(
            square_center(*o.mate_square, s, w), 0.45f * s, { 1.0f, 0.0f, 0.0f, 0.6f });
    for (Square sq : o.move_dots)
        frame.fill_circle(square_center(sq, s, w), 0.14f * s, { 0.1f, 0.8f, 0.1f, 0.5f });
    // The ring leaves the captured piece visible: 0.08 s wide around a radius of 0.45 s, it
    // reaches 0.49 s from the centre and stays inside the square.
    for (Square sq : o.capture_squares)
        frame.stroke_circle(
            square_center(sq, s, w), 0.45f * s, { 0.0f, 0.0f, 0.0f, 0.25f }, 0.08f * s);

    auto arrow = [&](const Arrow& a, Color c) { draw_arrow(frame, w, a.first, a.second, s, c); };
    for (const Arrow& a : o.user_arrows)
        arrow(a, user_arrow_color);
    if (o.pending_arrow)
        arrow(*o.pending_arrow, user_arrow_color);
    if (o.hint_arrow)
        arrow(*o.hint_arrow, hint_arrow_color);
    if (o.engine_arrow)
        arrow(*o.engine_arrow, engine_arrow_color);
    for (std::size_t i = 0; i < 3; ++i)
        if (o.engine_line_arrows[i])
            arrow(*o.engine_line_arrows[i], engine_line_colors[i]);
    if (o.show_training_arrows)
        for (const Arrow& a : o.training_arrows)
            arrow(a, training_arrow_color);
    if (o.show_course_arrows)
        for (const Arrow& a : o.course_arrows)
            arrow(a, course_arrow_color);

    // overlay_for fills in the square without looking for a label, so it is the label that decides
    // whether a badge appears.
    if (o.badge_square && o.badge_label) {
        Point c = square_center(*o.badge_square, s, w);
        Point centre { c.x + 0.35f * s, c.y - 0.35f * s };
        auto [glyph, size] = badge_glyph(*o.badge_label);
        // The larger white disc leaves a rim of 2 pixels around the coloured one. For s = 60 the
        // centre is 21 pixels right of and above the square's centre and the coloured radius is
        // 13.2, so the badge reaches 4.2 pixels into the neighbouring squares, plus the rim.
        frame.fill_circle(centre, 0.22f * s + 2, toolkit::white);
        frame.fill_circle(centre, 0.22f * s, o.badge_color);
        toolkit::draw::Text text;
        text.content = glyph;
        text.position = centre;
        text.size = size * s;
        text.color = toolkit::white;
        text.align_x = toolkit::Alignment::Center;
        text.align_y = toolkit::Alignment::Center;
        text.line_height = 1.2f;
        frame.text(std::move(text));
    }
    return std::move(frame).into_geometry();
}

Targets legal_targets(const chess::Position& position, std::optional<Square> selected)
{
    Targets targets;
    if (!selected)
        return targets;
    // Legal moves exist for the side to move alone, so selecting a piece of the other side leaves
    // both lists empty.
    for (chess::Move move : chess::legal_moves(position)) {
        if (move.from() != *selected)
            continue;
        auto piece = position.piece_at(move.from());
        // The target of an en passant capture is empty, so only the pawn's change of file shows
        // that it captures. The test holds for ordinary pawn captures too, which belong in the
        // same list.
        bool en_passant = piece && piece->type == chess::PieceType::Pawn
            && chess::file_of(move.from()) != chess::file_of(move.to());
        if (position.piece_at(move.to()) || en_passant)
            targets.captures.push_back(Square(move.to()));
        else
            targets.quiet.push_back(Square(move.to()));
    }
    return targets;
}

BoardOverlay overlay_for(const app::AppState& state, float square_size, bool flipped)
{
    using board::PlayMode;
    BoardOverlay o;
    o.square_size = square_size;
    o.white_at_bottom = !flipped;
    const chess::Position game = game_position(state);
    const chess::Position shown = state.mode == PlayMode::Puzzle ? state.puzzle_board : game;

    if (state.mode != PlayMode::Course) {
        o.mate_square = mate_square_of(game);
        if (!o.mate_square && state.mode == PlayMode::Puzzle)
            o.mate_square = mate_square_of(state.puzzle_board);
    }

    // Taken from the shown position, so in Puzzle mode the marks follow the puzzle board and not
    // the game.
    Targets targets = legal_targets(shown, state.selected_square);
    o.move_dots = std::move(targets.quiet);
    o.capture_squares = std::move(targets.captures);

    for (const app::SquarePair& a : state.user_arrows)
        o.user_arrows.push_back({ a.first, a.second });
    o.pending_arrow = arrow_of(state.pending_arrow);
    o.hint_arrow = arrow_of(state.hint_arrow);
    if (state.view_flags.engine_hints) {
        // After a wrong answer, told by the status text, the main engine arrow is held back; the
        // three line arrows below are not affected. Rewording those status messages changes what
        // is drawn here.
        bool suppressed = state.status.find("Oops") != std::string::npos
            || state.status.find("Wrong") != std::string::npos;
        if (!suppressed)
            o.engine_arrow = arrow_of(state.engine_arrow);
        for (std::size_t i = 0; i < 3; ++i)
            o.engine_line_arrows[i] = arrow_of(state.engine_line_arrows[i]);
    }

    if (state.mode == PlayMode::Classroom || state.mode == PlayMode::Training)
        for (const app::SquarePair& a : state.master_arrows)
            o.training_arrows.push_back({ a.first, a.second });
    o.show_training_arrows = state.view_flags.training_arrows;

    if (state.mode == PlayMode::Classroom || state.mode == PlayMode::Course) {
        for (const openings::BookMove& candidate : state.trainer_book_moves) {
            // The first four characters are the two squares: "e7e8q" gives e7 and e8, and the
            // promotion letter is not used. Shorter texts are skipped, since substr throws when
            // its start lies past the end.
            if (candidate.uci.size() < 4)
                continue;
            auto from = chess::parse_square(std::string_view(candidate.uci).substr(0, 2));
            auto to = chess::parse_square(std::string_view(candidate.uci).substr(2, 2));
            if (!from || !to)
                continue;
            auto piece = game.piece_at(*from);
            // Drops candidates that cannot belong to the current position, because their first
            // square is empty or holds a piece of the other side. Full legality is not checked.
            if (!piece || piece->color != game.side_to_move())
                continue;
            o.course_arrows.push_back({ Square(*from), Square(*to) });
        }
    }
    o.show_course_arrows = state.view_flags.course_arrows;

    // Review labels are keyed by the move's index from 0, so after 5 moves the last one is looked
    // up under 4. Without the test for an empty list, size() - 1 would wrap round to a huge key.
    if (!state.san_moves.empty()) {
        auto label = state.review.find(state.san_moves.size() - 1);
        if (label != state.review.end()) {
            o.badge_label = label->second;
            o.badge_color = badge_color(label->second);
        }
    }
    o.badge_square = state.last_move.second;
    return o;
}

}
