/*
 * Builds the page of the position-setup editor from app::AppState, reading state.setup_editor and
 * the piece images and changing neither. The board and the palette turn clicks and drops into
 * SetupEditorMessage values; the editor's rules are applied by whoever handles them. Squares are
 * numbered rank × 8 + file from a1 = 0 to h8 = 63, and colours are 0 for White and 1 for Black,
 * with 2 in selected_color standing for the eraser. setup_page puts the two halves side by side,
 * and setup_page_view wraps its messages for the rest of the program.
 */
#include "views/setup_page.h"

#include <string>
#include "views/screens.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::SetupEditorMessage;
    using toolkit::Alignment;
    using toolkit::Color;
    using toolkit::fill;
    using toolkit::fill_portion;
    using Element = toolkit::Element<SetupEditorMessage>;

    // The editor's squares use these two fixed colours, not the board theme chosen in the
    // settings.
    const Color dark_square = Color::rgb(0.46f, 0.58f, 0.33f);
    const Color light_square = Color::rgb(0.93f, 0.93f, 0.82f);
    const Color heading = Color::rgb(0.2f, 0.2f, 0.2f);

    // Casts the editor's small numbers straight to the chess enums, so both must keep the same
    // numbering of colours and kinds. The result is a reference to what piece_images returns, not
    // a copy made here.
    const std::string& image_of(const app::AppState& state, board::SetupPiece piece)
    {
        return state.piece_images.of(
            chess::Piece { chess::Color(piece.color), chess::PieceType(piece.kind) });
    }

    // Centres a short text in a box of fixed size. The coordinates use it so that each label takes
    // exactly the room of the square it belongs to.
    toolkit::Widget label_box(std::string text, float width, float height)
    {
        return toolkit::container(toolkit::text(std::move(text)).monospace().size(16))
            .width(width)
            .height(height)
            .center();
    }

    // Builds one square of the board, with its piece if there is one. The number passed must be 0
    // to 63.
    Element square_cell(const app::AppState& state, std::uint8_t square)
    {
        const board::SetupEditor& editor = state.setup_editor;
        // The low three bits are the file and the rest is the rank; an even sum is a dark square.
        // For a1, 0 + 0 = 0 is dark; for e4, square 28, file 4 + rank 3 = 7 is light.
        const bool dark = ((square & 7) + (square >> 3)) % 2 == 0;
        Element content(toolkit::space(fill, fill));
        // pieces has entries for occupied squares only, so a square that is not found is an empty
        // one.
        if (auto it = editor.pieces.find(square); it != editor.pieces.end()) {
            // A press let go before the drag starts is a click on the square, so that the
            // eraser and the palette piece work on occupied squares too.
            content = toolkit::container(
                toolkit::draggable(toolkit::image(image_of(state, it->second)).width(55).height(55))
                    .on_release(SetupEditorMessage { SetupEditorMessage::SquareClicked { square } })
                    .on_drop([square](const toolkit::Drop& drop) {
                        // The message names the square the piece came from, but not the one it
                        // landed on: that has to be worked out from the drop's point and
                        // rectangle.
                        return SetupEditorMessage { SetupEditorMessage::BoardPieceDropped {
                            square, drop.point, drop.rect } };
                    }))
                          .width(fill)
                          .height(fill)
                          .center();
        } else {
            // An empty square still gets a container that fills the cell, so it has the same
            // structure and size as an occupied one.
            content = toolkit::container(std::move(content)).width(fill).height(fill);
        }
        // The click message is the same one the draggable piece sends on release, so the handler
        // need not know whether the square was occupied. The id comes from square_zones, which
        // must have an entry for each of the 64 squares, as at() is called for empty squares too.
        return toolkit::mouse_area(
            toolkit::container(std::move(content))
                .width(60)
                .height(60)
                .id(editor.square_zones.at(square))
                .style(setup_square_style(dark ? dark_square : light_square)))
            .on_press(SetupEditorMessage { SetupEditorMessage::SquareClicked { square } });
    }

    // Draws the eight ranks from top to bottom, each behind its number, and the file letters
    // below. Turning the board changes only the order in which squares are visited: number, colour
    // and message of a square stay the same.
    Element board_frame(const app::AppState& state)
    {
        const bool flipped = state.setup_editor.flipped;
        Element column(toolkit::Kind::Column);
        for (int row = 0; row < 8; ++row) {
            // The top row is rank index 7, labelled 8, or index 0, labelled 1, when flipped.
            // Together with the file below, the top left square is 56 (a8) normally and 7 (h1)
            // when flipped.
            const int rank = flipped ? row : 7 - row;
            Element line(toolkit::Kind::Row);
            line.adopt(Element(label_box(std::to_string(rank + 1), 25, 60)));
            for (int c = 0; c < 8; ++c) {
                const int file = flipped ? 7 - c : c;
                line.adopt(square_cell(state, std::uint8_t(rank * 8 + file)));
            }
            column.adopt(std::move(line));
        }
        Element files(toolkit::Kind::Row);
        // An empty space as wide as the rank labels, 25, moves the letters under their squares.
        // The widths 25 and 60 here must match those of the rows above and of square_cell.
        files.adopt(Element(toolkit::space(25, 0)));
        for (int c = 0; c < 8; ++c) {
            // The same mapping as for the squares, so that the letters turn with the board.
            const int file = flipped ? 7 - c : c;
            files.adopt(Element(label_box(std::string(1, char('a' + file)), 60, 30)));
        }
        column.adopt(std::move(files));
        return toolkit::container(std::move(column).align_x(Alignment::Center))
            .padding(20)
            .style(setup_board_frame_style);
    }

    // One palette piece, which can be clicked to select it or dragged onto the board.
    Element palette_cell(const app::AppState& state, std::uint8_t kind, std::uint8_t colour)
    {
        const board::SetupEditor& editor = state.setup_editor;
        // With the eraser on, selected_color is 2 and no piece is marked, not even kind 0, which
        // the eraser's own message carries.
        const bool selected = editor.selected_color != 2 && editor.selected_kind == kind
            && editor.selected_color == colour;
        const Color background
            = selected ? Color::rgb(0.4f, 0.8f, 0.4f) : Color::rgb(0.95f, 0.95f, 0.95f);
        // The drop message carries kind and colour, where a board piece sends its square, because
        // a palette piece comes from no square. Letting go without a drag selects the piece, as a
        // press on the cell around it does.
        auto piece = toolkit::draggable_copy(
            toolkit::image(image_of(state, { kind, colour })).width(40).height(40))
                         .on_release(SetupEditorMessage {
                             SetupEditorMessage::PaletteSelected { kind, colour } })
                         .on_drop([kind, colour](const toolkit::Drop& drop) {
                             return SetupEditorMessage { SetupEditorMessage::PalettePieceDropped {
                                 kind, colour, drop.point, drop.rect } };
                         });
        return toolkit::mouse_area(
            toolkit::container(
                toolkit::container(std::move(piece)).width(fill).height(fill).center())
                .width(50)
                .height(50)
                .padding(4)
                .id("setup-palette-" + std::to_string(colour) + "-" + std::to_string(kind))
                .style(palette_piece_style(background, selected)))
            .on_press(SetupEditorMessage { SetupEditorMessage::PaletteSelected { kind, colour } });
    }

    Element palette_row(const app::AppState& state, std::uint8_t colour)
    {
        Element row(toolkit::Kind::Row);
        // The kinds run from 5 down to 0, which sets the order from left to right; both colours
        // use it, so equal kinds stand one above the other.
        for (std::uint8_t kind : { 5, 4, 3, 2, 1, 0 })
            row.adopt(palette_cell(state, kind, colour));
        return std::move(row).spacing(8);
    }

    // The eraser is selected through the same message as a palette piece, with colour 2. Its kind
    // of 0 has no meaning of its own, and the test for the eraser looks at the colour only.
    Element eraser(const app::AppState& state)
    {
        const bool on = state.setup_editor.selected_color == 2;
        return toolkit::mouse_area(
            toolkit::container(toolkit::text("🗑 Eraser (Delete Piece)")
                                   .size(16)
                                   .color(on ? toolkit::white : toolkit::black))
                .width(fill)
                .padding(12)
                .center_x()
                .id("setup-eraser")
                .style(
                    eraser_style(on ? Color::rgb(0.9f, 0.3f, 0.3f) : Color::rgb(0.9f, 0.9f, 0.9f))))
            .on_press(SetupEditorMessage { SetupEditorMessage::PaletteSelected { 0, 2 } });
    }

    // One of the two side-to-move buttons. The chosen colours apply only when chosen is true;
    // otherwise the button is grey with black text. Equal fill portions make the two buttons
    // equally wide.
    Element side_button(const char* label, bool chosen, Color chosen_background, Color chosen_text,
        std::uint8_t colour)
    {
        const Color background = chosen ? chosen_background : Color::rgb(0.85f, 0.85f, 0.85f);
        const Color text = chosen ? chosen_text : toolkit::black;
        return toolkit::button(toolkit::text(label).size(16).color(text).center_x())
            .width(fill_portion(1))
            .padding(10)
            .id("setup-side-" + std::to_string(colour))
            .style(side_to_move_button_style(background))
            .on_press(SetupEditorMessage { SetupEditorMessage::SideToMoveSelected { colour } });
    }

    // A plain button for Flip, Reset and Clear. It sets no style of its own, unlike Cancel and
    // Apply below, which are therefore built separately.
    Element command(const char* label, const char* id, SetupEditorMessage message)
    {
        return toolkit::button(toolkit::text(label).size(16).center_x())
            .width(fill_portion(1))
            .padding(12)
            .id(id)
            .on_press(std::move(message));
    }

    Element palette_panel(const app::AppState& state)
    {
        // Any value other than 1 counts as White, so exactly one of the two buttons is marked.
        const bool black = state.setup_editor.side_to_move == 1;
        Element column(toolkit::Kind::Column);
        column.adopt(Element(toolkit::text("🎨 Pieces Palette").size(24).color(heading)));
        column.adopt(palette_row(state, 0));
        column.adopt(palette_row(state, 1));
        column.adopt(eraser(state));
        column.adopt(Element(toolkit::space(0, 10)));
        column.adopt(Element(toolkit::text("🎯 Turn to Move").size(20).color(heading)));
        column.adopt(toolkit::row(
            side_button("⚪ White", !black, Color::rgb(0.2f, 0.6f, 0.2f), toolkit::white, 0),
            side_button("⚫ Black", black, Color::rgb(0.2f, 0.2f, 0.2f), toolkit::white, 1))
                         .spacing(10));
        column.adopt(Element(toolkit::space(0, 15)));
        column.adopt(toolkit::row(command("🔄 Flip", "setup-flip", SetupEditorMessage::Flip {}),
            command("🔄 Reset", "setup-reset", SetupEditorMessage::Reset {}),
            command("❌ Clear", "setup-clear", SetupEditorMessage::Clear {}))
                         .spacing(10));
        column.adopt(Element(toolkit::space(0, 15)));
        column.adopt(
            toolkit::row(toolkit::button(toolkit::text("Cancel").size(16).center_x())
                             .width(fill_portion(1))
                             .padding(14)
                             .id("setup-cancel")
                             .style(cancel_button_style)
                             .on_press(SetupEditorMessage { SetupEditorMessage::Cancel {} }),
                toolkit::button(toolkit::text("✅ Apply").size(16).center_x())
                    .width(fill_portion(1))
                    .padding(14)
                    .id("setup-apply")
                    .style(apply_button_style)
                    .on_press(SetupEditorMessage { SetupEditorMessage::Apply {} }))
                .spacing(15));
        // Spacing and alignment are set once the column has all its children; the fixed width
        // keeps the panel from changing size with its content.
        return toolkit::container(std::move(column).spacing(15).align_x(Alignment::Center))
            .width(380)
            .padding(20);
    }
}

toolkit::Element<SetupEditorMessage> setup_page(const app::AppState& state)
{
    Element page(toolkit::Kind::Column);
    page.adopt(
        Element(toolkit::text("Classroom Board Setup Editor").size(32).align_x(Alignment::Center)));
    page.adopt(Element(toolkit::space(0, 5)));
    // The row is centred vertically because the board and the palette panel differ in height.
    page.adopt(toolkit::row(board_frame(state), palette_panel(state))
                   .spacing(40)
                   .align_y(Alignment::Center));
    return toolkit::container(
        toolkit::scrollable(std::move(page).spacing(20).align_x(Alignment::Center)))
        .width(fill)
        .height(fill)
        .center()
        .style(setup_page_style);
}

// map turns each message of the page into an app::Message, so the widgets above can be written
// without knowing about the other pages.
toolkit::Element<app::Message> setup_page_view(const app::AppState& state)
{
    return setup_page(state).map([](SetupEditorMessage message) {
        return app::Message { app::Message::SetupEditor { std::move(message) } };
    });
}

}
