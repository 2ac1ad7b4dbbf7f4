/*
 * Lays out the main screen for a given area. main_view builds the board column and, unless the
 * window is compact or the panel is hidden, sets the right column beside it. board_column first
 * gets the square size from square_size_for and the orientation from is_flipped, then passes the
 * same two values to the board grid and the overlay so that they line up. The canvases draw later
 * from values captured in their callbacks, not from the state.
 */
#include "views/main_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include "views/board_grid.h"
#include "views/board_overlay.h"
#include "views/eval_bar.h"
#include "views/player_bars.h"
#include "views/shown_board.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Element;

    // The last return answers for a value outside the enumerators, which a cast could produce.
    std::string side_label(SideOption side)
    {
        switch (side) {
        case SideOption::White:
            return "White";
        case SideOption::Black:
            return "Black";
        case SideOption::BothSides:
            return "Both Sides";
        }
        return "Both Sides";
    }

    // The side list and one radio per play mode, each sending a message with the choice. The
    // state's side_choice and mode decide what is shown as selected.
    Element<Message> mode_bar(const app::AppState& state)
    {
        Element<Message> bar(toolkit::Kind::Row);
        bar.adopt(toolkit::pick_list(
            std::vector<SideOption> { SideOption::White, SideOption::Black, SideOption::BothSides },
            std::optional<SideOption>(state.side_choice),
            [](SideOption side) { return Message { Message::SideSelected { side } }; }, side_label)
                      .placeholder("Select Side")
                      .padding(5)
                      .id("side-choice")
                      .style(picker_style)
                      .menu_style(picker_menu_style));
        // A radio's index is cast to board::PlayMode when it is pressed and compared with the
        // current mode, so the order here must follow the enum's numeric values. The ids below use
        // the same order.
        static const std::array<const char*, 5> names { "Puzzle", "Classroom", "Engine", "Training",
            "Course" };
        static const std::array<const char*, 5> ids { "puzzle", "classroom", "engine", "training",
            "course" };
        for (std::uint8_t value = 0; value < names.size(); ++value)
            bar.adopt(toolkit::radio(names[value], value,
                std::optional<std::uint8_t>(std::uint8_t(state.mode)),
                [](std::uint8_t v) {
                    return Message { Message::ModeSelected { board::PlayMode(v) } };
                })
                          .widget_size(14)
                          .spacing(8)
                          .id(std::string("mode-") + ids[value])
                          .style(radio_style));
        return std::move(bar).spacing(15);
    }
}

// Takes the room of everything around the board off the area, then divides the smaller side by 8
// and rounds down to whole pixels. A 1280 by 800 area with the panel, coordinates and evaluation
// bar leaves 820 - 20 = 800 by 650, and 650 / 8 = 81.25 gives 81.
float square_size_for(
    toolkit::Size area, bool right_panel_visible, bool show_coordinates, bool eval_bar_shown)
{
    // With the panel this takes off 430 + 10 = 440, without it 180.
    float width = area.width - (right_panel_visible ? right_column_width + column_gap : 180.0f);
    float height = area.height - (right_panel_visible ? 130.0f : 120.0f);
    if (show_coordinates) {
        width -= 20;
        height -= 20;
    }
    // The evaluation bar stands beside the board, so it costs width and no height.
    if (eval_bar_shown)
        width -= 20;
    float side = std::floor(std::min(width, height) / 8.0f);
    // A NaN side (a degenerate area) also falls back to the smallest squares.
    return side >= 25.0f ? side : 25.0f;
}

bool is_flipped(const app::AppState& state)
{
    // On two booleans, != is an exclusive or: with Black's puzzle and the switch both on, the two
    // turns cancel out and the board is not flipped.
    return (state.puzzle_side == 1) != state.settings_tab.flip_board;
}

Element<Message> board_column(const app::AppState& state, toolkit::Size area)
{
    const bool eval_bar = state.view_flags.eval_bar;
    const bool coordinates = state.settings_tab.show_coordinates;
    const float s = square_size_for(area, state.right_panel_visible, coordinates, eval_bar);
    const bool flipped = is_flipped(state);
    // Taken once and given to both the player bars and the grid, so they describe the same
    // position.
    const chess::Position shown = shown_position(state);

    auto [top, bottom] = player_bars(state, shown, flipped);
    // Shifts the player bars right by the 20 that square_size_for sets aside for the evaluation
    // bar.
    const float lead = eval_bar ? 20.0f : 0.0f;

    // Moved into the canvas callback below, which owns it from then on. The canvas comes second in
    // the stack, so it is drawn over the grid.
    BoardOverlay overlay = overlay_for(state, s, flipped);
    Element<Message> board = toolkit::stack(board_grid(state, shown, s, flipped).id("board"),
        toolkit::canvas([overlay = std::move(overlay)](
                            toolkit::Size bounds) { return draw_overlay(overlay, bounds); })
            .width(toolkit::fill)
            .height(toolkit::fill));

    Element<Message> board_row(toolkit::Kind::Row);
    if (eval_bar) {
        // Copied into the callback because drawing happens after this function has returned. The
        // height of 8 * s matches the eight ranks of the board.
        EvalBar bar { state.current_eval, !flipped, !state.engine_off };
        board_row.adopt(
            toolkit::canvas([bar](toolkit::Size bounds) { return draw_eval_bar(bar, bounds); })
                .width(eval_bar_width)
                .height(8 * s));
    }
    board_row.adopt(std::move(board));

    Element<Message> boards = toolkit::column(
        toolkit::row(toolkit::space(lead, 0), player_bar_view(top, state.piece_images)),
        std::move(board_row).spacing(5),
        toolkit::row(toolkit::space(lead, 0), player_bar_view(bottom, state.piece_images)))
                                  .spacing(6);

    // Small boards leave the column at the mode bar's width, so its radios never overlap.
    const float column_width = std::max(
        mode_bar_width, 8 * s + (eval_bar ? 20.0f : 0.0f) + (coordinates ? 20.0f : 0.0f));
    return toolkit::column(std::move(boards),
        toolkit::text(state.mode == board::PlayMode::Puzzle ? state.status : std::string()),
        toolkit::space(0, 12), mode_bar(state))
        .width(column_width);
}

// A compact window gets the board column alone, even if the panel is switched on, and the pages
// passed in are dropped.
Element<Message> main_view(const app::AppState& state, toolkit::Size area, SidePages pages)
{
    Element<Message> column = board_column(state, area);
    if (state.compact_window)
        return column;
    Element<Message> right = right_column(state, std::move(pages));
    if (!state.right_panel_visible)
        return toolkit::container(std::move(column));
    return toolkit::row(toolkit::container(std::move(column)),
        toolkit::container(std::move(right)).width(right_column_width))
        .spacing(column_gap);
}

}
