/*
 * Builds the board as a column of eight rows, each cell drawn as an image or as a font glyph and
 * then wrapped with the right-button arrow gestures. square_at maps a cell to its square number,
 * so turning the board changes which square a cell stands for while the messages go on naming real
 * squares. The state is only read here; clicks, drops and arrow gestures leave as messages for the
 * caller to apply.
 */
#include "views/board_grid.h"

#include <cctype>
#include "views/piece_images.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Element;

    // ArrowDragMoved is attached whether or not an arrow has been started, so its handler has to
    // cope with a move that has no start.
    Element<Message> with_arrow_gestures(Element<Message> square_widget, std::uint8_t square)
    {
        // No left press here: the square's button or draggable takes it.
        return toolkit::mouse_area(std::move(square_widget))
            .on_right_press(Message { Message::ArrowDragStarted { square } })
            .on_right_release(Message { Message::ArrowDragEnded { square } })
            .on_enter(Message { Message::ArrowDragMoved { square } });
    }

    // Occupied squares are draggable images and empty ones are buttons, but both send
    // SquareClicked, so a click selects or targets either kind. Both also carry the id from
    // state.square_ids, which therefore needs an entry for each of the 64 squares.
    Element<Message> image_square(const app::AppState& state, const chess::Position& shown,
        std::uint8_t square, float s, bool highlighted)
    {
        bool dark = is_dark_square(square);
        auto piece = shown.piece_at(square);
        const std::string& id = state.square_ids[square];
        if (piece) {
            // The drop message names the square the piece came from; the target has to be worked
            // out from the point and the rectangle. The lambda takes the square by value because
            // it runs after this function has returned.
            auto dragged = toolkit::draggable(
                toolkit::image(state.piece_images.of(*piece)).width(s).height(s))
                               .on_press(Message { Message::SquareClicked { square } })
                               .on_drop([square](const toolkit::Drop& drop) {
                                   return Message { Message::PieceDropped {
                                       square, drop.point, drop.rect } };
                               });
            toolkit::ContainerStyleFn style = highlighted
                ? (dark ? dark_highlight_square_style : light_highlight_square_style)
                : (dark ? dark_square_style : light_square_style);
            return toolkit::container(std::move(dragged))
                .width(s)
                .height(s)
                .padding(0)
                .id(id)
                .style(style);
        }
        toolkit::ButtonStyleFn style = highlighted
            ? (dark ? dark_highlight_button_style : light_highlight_button_style)
            : (dark ? dark_square_button_style : light_square_button_style);
        auto empty = toolkit::button(toolkit::text(""))
                         .width(s)
                         .height(s)
                         .padding(0)
                         .style(style)
                         .on_press(Message { Message::SquareClicked { square } });
        return toolkit::container(std::move(empty)).width(s).height(s).padding(0).id(id);
    }

    // The font character carries the dark or light shade itself, so the button style only tells
    // highlighted from plain. There is no draggable and no id here: a glyph square answers the
    // left button with SquareClicked alone.
    Element<Message> glyph_square(
        const chess::Position& shown, std::uint8_t square, float s, bool highlighted)
    {
        toolkit::ButtonStyleFn style
            = highlighted ? light_square_button_style : plain_square_button_style;
        // A text size of s with a line height of 1 makes the glyph's line exactly as high as the
        // square, so neighbouring shades meet without gaps.
        auto glyph = toolkit::text(alpha_glyph(shown.piece_at(square), is_dark_square(square)))
                         .font(toolkit::FontFace::named(diagram_font_family))
                         .size(s)
                         .line_height(1.0f)
                         .width(s)
                         .height(s)
                         .align_y(toolkit::Alignment::Center);
        return toolkit::button(std::move(glyph))
            .width(s)
            .height(s)
            .padding(0)
            .style(style)
            .on_press(Message { Message::SquareClicked { square } });
    }
}

// Squares count from a1 = 0 along the ranks to h8 = 63. The top left cell (0, 0) gives rank 7,
// file 0, so 56 (a8); flipped it gives rank 0, file 7, so 7 (h1). Column and row must lie in 0 to
// 7.
std::uint8_t square_at(int column, int row, bool flipped)
{
    int rank = flipped ? row : 7 - row;
    int file = flipped ? 7 - column : column;
    return std::uint8_t(rank * 8 + file);
}

bool is_highlighted(const app::AppState& state, std::uint8_t square)
{
    auto is = [square](const std::optional<std::uint8_t>& s) { return s && *s == square; };
    if (is(state.selected_square))
        return true;
    bool puzzle = state.mode == board::PlayMode::Puzzle;
    // A finished puzzle loses its last-move and hint colours. The test stands after the selection,
    // which is still highlighted.
    if (puzzle && state.puzzle_solved == app::puzzle_done)
        return false;
    if (is(state.last_move.first) || is(state.last_move.second))
        return true;
    return puzzle && is(state.hint_square);
}

std::string alpha_glyph(std::optional<chess::Piece> piece, bool dark)
{
    if (!piece)
        return dark ? "+" : " ";
    // Both arrays are indexed by the number of the piece type, so their order has to follow that
    // enumeration. Type 0 in white gives "P" on a dark square and "p" on a light one; in black,
    // "O" and "o".
    static constexpr char white_letters[] = { 'P', 'H', 'B', 'R', 'Q', 'K' };
    static constexpr char black_letters[] = { 'O', 'J', 'N', 'T', 'W', 'L' };
    int kind = int(piece->type);
    char letter = piece->color == chess::Color::White ? white_letters[kind] : black_letters[kind];
    return std::string(1, dark ? letter : char(std::tolower(letter)));
}

toolkit::Element<app::Message> board_grid(
    const app::AppState& state, const chess::Position& shown, float s, bool flipped)
{
    const bool glyphs = state.settings.piece_theme == app::PieceTheme::FontAlpha;
    const bool coordinates = state.settings_tab.show_coordinates;
    Element<Message> rows(toolkit::Kind::Column);
    for (int r = 0; r < 8; ++r) {
        Element<Message> line(toolkit::Kind::Row);
        for (int c = 0; c < 8; ++c) {
            std::uint8_t square = square_at(c, r, flipped);
            bool highlighted = is_highlighted(state, square);
            line.adopt(
                with_arrow_gestures(glyphs ? glyph_square(shown, square, s, highlighted)
                                           : image_square(state, shown, square, s, highlighted),
                    square));
        }
        if (coordinates) {
            // The squares of a row share one rank, so the first cell is enough: row 0 holds 56, 56
            // >> 3 is 7 and the label reads 8; flipped it holds 7 and the label reads 1.
            int rank = square_at(0, r, flipped) >> 3;
            line.adopt(toolkit::container(toolkit::text(std::to_string(rank + 1)).size(14))
                           .width(20)
                           .height(s)
                           .padding({ 0, 8 })
                           .center_x()
                           .center_y());
        }
        rows.adopt(std::move(line));
    }
    if (coordinates) {
        Element<Message> files(toolkit::Kind::Row);
        for (int c = 0; c < 8; ++c) {
            // Must mirror the column rule of square_at: flipped, column 0 is file 7 and gets "h".
            int file = flipped ? 7 - c : c;
            files.adopt(toolkit::text(std::string(1, char('a' + file)))
                            .size(14)
                            .width(s)
                            .align_x(toolkit::Alignment::Center));
        }
        // Fills the width of the rank labels, so that this row is as wide as the rows above and
        // each letter stays under its file.
        files.adopt(toolkit::text("").width(20));
        rows.adopt(std::move(files).padding({ 4, 0 }));
    }
    return rows;
}

}
