/*
 * Builds the opening trainer's column from the application state, without changing that state. The
 * main function stacks an optional opening name, the book chooser, the candidate table and the
 * played moves. The chooser's count and the candidate table both read the same list of book moves,
 * so they follow the loaded book together. Input leaves as messages: a chosen book label, a
 * request to load, or the UCI text of a picked candidate.
 */
#include "views/trainer_panel.h"

#include <cstdint>
#include <string>
#include <fmt/format.h>
#include "board/game_record.h"
#include "board/move_text.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Color;
    using toolkit::Element;
    using toolkit::fill;

    // Choosing a label and pressing the button send separate messages. The total counts every
    // entry of the book move list, including those that candidate_rows leaves out because the
    // board cannot play them.
    Element<Message> book_block(const app::AppState& state)
    {
        auto picker = toolkit::pick_list(state.book_files, state.selected_book,
            [](const std::string& label) {
                return Message { Message::TrainerBookSelected { label } };
            })
                          .width(fill)
                          .padding({ 5, 10 })
                          .id("trainer-book")
                          .style(picker_style)
                          .menu_style(picker_menu_style);
        auto load = toolkit::button(toolkit::text("📚 Load File").size(14))
                        .padding({ 6, 12 })
                        .style(panel_button_style)
                        .on_press(Message { Message::LoadTrainerBook {} });
        return toolkit::column(
            toolkit::text("📂 Active Opening Book").size(14).color(Color::rgb(0.4f, 0.4f, 0.4f)),
            toolkit::row(std::move(picker), std::move(load))
                .spacing(10)
                .align_y(toolkit::Alignment::Center),
            toolkit::text(
                fmt::format("Total variations loaded: {}", state.trainer_book_moves.size()))
                .size(13)
                .color(Color::rgb(0.5f, 0.5f, 0.5f)))
            .spacing(8);
    }

    Element<Message> candidate_rows(const app::AppState& state)
    {
        Element<Message> rows(toolkit::Kind::Column);
        rows = std::move(rows).spacing(1);
        // An empty list returns early with a notice in place of rows, so the code below can rely
        // on at least one entry.
        if (state.trainer_book_moves.empty()) {
            rows.adopt(toolkit::container(toolkit::text("🏁 End of theory / No moves found.")
                                              .size(13)
                                              .color(Color::rgb(0.5f, 0.5f, 0.5f)))
                           .padding(10));
            return rows;
        }
        // The sum has to be complete before the first row is built, since each share is a part of
        // the whole. Weights 30 and 10 give a total of 40 and shares of 75.0% and 25.0%.
        std::uint32_t total = 0;
        for (const auto& move : state.trainer_book_moves)
            total += move.weight;
        // Worked out once, because every candidate is a move from this same position.
        const chess::Position position = board::current_position(state.board);
        for (std::size_t p = 0; p < state.trainer_book_moves.size(); ++p) {
            const openings::BookMove& move = state.trainer_book_moves[p];
            // A move the board cannot play has no row, but still counts in the total.
            auto san = board::move_to_san(position, move.uci, state.lang);
            if (!san)
                continue;
            // When all weights are zero the shares are set to 0, which avoids dividing zero by
            // zero and showing a NaN.
            float share = total == 0 ? 0.0f : float(move.weight) / float(total) * 100.0f;
            // Blue marks the first entry of the book list, whatever its weight; nothing here sorts
            // the list.
            Color san_colour = p == 0 ? Color::rgb(0.0f, 0.3f, 0.7f) : Color::rgb(0.0f, 0.0f, 0.0f);
            // The row shows the SAN text, but the press sends the UCI text. The id uses the index
            // in the book list, so a skipped move leaves a gap: if entry 1 is unplayable, the ids
            // run 0, 2.
            rows.adopt(toolkit::button(
                toolkit::row(toolkit::text(*san).size(14).width(80).color(san_colour),
                    toolkit::text(std::to_string(move.weight))
                        .size(13)
                        .width(70)
                        .color(Color::rgb(0.2f, 0.2f, 0.2f)),
                    toolkit::text(fmt::format("{:.1f}%", share))
                        .size(13)
                        .width(70)
                        .color(share_colour(share)))
                    .spacing(10)
                    .align_y(toolkit::Alignment::Center))
                           .padding({ 4, 5 })
                           .id("trainer-candidate-" + std::to_string(p))
                           .on_press(Message { Message::CandidateMovePicked { move.uci } }));
        }
        return rows;
    }

    Element<Message> candidates_block(const app::AppState& state)
    {
        const Color header = Color::rgb(0.4f, 0.4f, 0.4f);
        // The header's widths (80, 70, 70), spacing of 10 and side padding of 5 repeat those of
        // the rows in candidate_rows; change them together or the columns no longer line up.
        return toolkit::column(
            toolkit::text("🧭 Candidate Moves").size(16).color(Color::rgb(0.2f, 0.2f, 0.2f)),
            toolkit::row(toolkit::text("Moves").size(13).width(80).color(header),
                toolkit::text("Weight").size(13).width(70).color(header),
                toolkit::text("Play %").size(13).width(70).color(header))
                .spacing(10)
                .padding({ 0, 5 }),
            toolkit::space(0, 2),
            toolkit::container(toolkit::scrollable(candidate_rows(state)))
                .width(fill)
                .height(toolkit::fill_portion(3)))
            .spacing(5);
    }
}

// Both limits are inclusive and the share is compared unrounded: 49.96 is printed as 50.0% by the
// row, yet gets orange.
Color share_colour(float share)
{
    if (share >= 50.0f)
        return Color::rgb(0.1f, 0.6f, 0.1f);
    if (share >= 15.0f)
        return Color::rgb(0.7f, 0.5f, 0.0f);
    return Color::rgb(0.7f, 0.2f, 0.2f);
}

std::string move_sequence_text(const std::vector<std::string>& san_moves)
{
    if (san_moves.empty())
        return "Start";
    std::string text;
    // Even indexes are White's moves and open a new number: index 2 gives 2 / 2 + 1 = 2, and index
    // 3 follows it unnumbered. Each move adds a space, so the text ends with one.
    for (std::size_t i = 0; i < san_moves.size(); ++i)
        text += i % 2 == 0 ? fmt::format("{}. {} ", i / 2 + 1, san_moves[i])
                           : fmt::format("{} ", san_moves[i]);
    return text;
}

Element<Message> trainer_panel(const app::AppState& state)
{
    Element<Message> panel(toolkit::Kind::Column);
    panel.adopt(toolkit::text("🎯 Opening Trainer").size(24).color(Color::rgb(0.1f, 0.4f, 0.8f)));
    // The start position's label is matched by its exact text, so rewording it where it is set
    // would make the heading appear before any move.
    if (!state.opening_label.empty() && state.opening_label != "Starting Position")
        panel.adopt(toolkit::text(fmt::format("📖 {}", state.opening_label))
                        .size(16)
                        .bold()
                        .color(Color::rgb(0.2f, 0.5f, 0.2f)));
    panel.adopt(book_block(state));
    panel.adopt(candidates_block(state));
    // The fixed height with a scrollable inside keeps a long game from taking room from the blocks
    // above.
    panel.adopt(toolkit::column(
        toolkit::text("📍 Current Position").size(14).color(Color::rgb(0.5f, 0.5f, 0.5f)),
        toolkit::container(
            toolkit::scrollable(toolkit::text(move_sequence_text(state.san_moves)).size(13)))
            .height(50))
                    .spacing(5));
    return std::move(panel).spacing(15).padding(20);
}

}
