/*
 * Builds the notation page: the opening's name, the move list, in some cases an analysis report,
 * and the PGN tools. move_entries joins played and undone moves into one list in game order, and
 * an entry's index in it is the key for everything else: review labels, variation notes, colours
 * and the jump message. The report counts the same review labels with count_review_labels and
 * derives each side's accuracy from them. The functions read the state and answer input with
 * Message values only.
 */
#include "views/notation_page.h"

#include <algorithm>
#include <fmt/core.h>
#include <string>
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Color;
    using toolkit::Element;
    using toolkit::fill;

    bool contains(std::string_view text, std::string_view part)
    {
        return text.find(part) != std::string_view::npos;
    }

    // No background but the current move's tint; the text in the move colour.
    auto move_button_style(Color colour, bool current)
    {
        // The colour and flag are captured by value because the button keeps this callback after
        // move_button_style has returned. The status is ignored, so hovering changes nothing.
        return [colour, current](const toolkit::Theme&, toolkit::ButtonStatus) {
            toolkit::ButtonStyle style;
            if (current)
                style.background = Color::rgba(0.5f, 0.7f, 0.3f, 0.15f);
            style.text_color = colour;
            return style;
        };
    }

    // Here j counts single moves from 0 and played is how many have been made, so the current move
    // is the one with j + 1 == played. The review label and the variation note are looked up by j
    // and add a line only if present.
    Element<Message> move_button(const app::AppState& state, const std::vector<MoveEntry>& entries,
        std::size_t j, std::size_t played)
    {
        Color colour = move_colour(j, played, entries[j].played);
        Element<Message> content(toolkit::Kind::Column);
        content.adopt(toolkit::text(entries[j].san).size(14).color(colour));
        if (auto label = state.review.find(j); label != state.review.end())
            content.adopt(
                toolkit::text(label->second).size(12).color(move_class_color(label->second)));
        if (auto note = state.variation_map.find(j); note != state.variation_map.end())
            content.adopt(toolkit::text(fmt::format("↳ {}", note->second))
                              .size(11)
                              .color(Color::rgb(0.35f, 0.55f, 0.75f)));
        // The jump carries j + 1, the very value of played at which this button is the current
        // one. The first move sends 1; 0, the start, has no button here.
        return toolkit::button(std::move(content))
            .padding({ 4, 8 })
            .style(move_button_style(colour, played == j + 1))
            .id("move-" + std::to_string(j))
            .on_press(Message { Message::JumpToMove { j + 1 } })
            .width(fill);
    }

    // The row is returned even when it holds nothing, as with the label "Starting Position", so
    // the page always gets an element in this place.
    Element<Message> opening_row(const app::AppState& state)
    {
        Element<Message> row(toolkit::Kind::Row);
        if (!state.opening_label.empty() && state.opening_label != "Starting Position")
            row.adopt(toolkit::text(state.opening_label)
                          .size(13)
                          .bold()
                          .color(Color::rgb(0.1f, 0.5f, 0.8f)));
        return std::move(row).spacing(10);
    }

    // Puts two single moves on a line, White's and then Black's.
    Element<Message> move_list(const app::AppState& state)
    {
        std::vector<MoveEntry> entries = move_entries(state);
        // Undone moves are in entries but not in this count, which is how move_button tells the
        // current move from the last one in the list.
        std::size_t played = state.san_moves.size();
        Element<Message> rows(toolkit::Kind::Column);
        // The index advances by two, so i / 2 + 1 is the move number: i = 4 gives "3." with
        // entries 4 and 5.
        for (std::size_t i = 0; i < entries.size(); i += 2) {
            // With an odd number of entries the last line has no second move. With 5 entries, i =
            // 4 and 5 < 5 fails, so a space takes that half and White's move keeps its width.
            Element<Message> second = i + 1 < entries.size()
                ? move_button(state, entries, i + 1, played)
                : Element<Message>(toolkit::space(fill, 10));
            rows.adopt(toolkit::row(toolkit::text(fmt::format("{}.", i / 2 + 1))
                                        .size(14)
                                        .color(Color::rgb(0.5f, 0.5f, 0.5f))
                                        .width(40),
                toolkit::container(move_button(state, entries, i, played)).width(fill),
                toolkit::container(std::move(second)).width(fill))
                           .spacing(4));
        }
        auto inner = std::move(rows).spacing(2).padding({ 10, 12 });
        // The list takes the height the card and the PGN tools leave and scrolls in it: as tall
        // as its moves, a long game would push them out of the window.
        return toolkit::scrollable(toolkit::column(std::move(inner)).spacing(5).padding(10))
            .height(fill);
    }

    // One side's figures, the accuracy rounded to one decimal place. Both sides fill equal halves
    // of the report.
    Element<Message> side_column(std::string_view heading, const SideCounts& side)
    {
        auto line = [](std::string text, Color colour) {
            return toolkit::text(std::move(text)).size(13).color(colour);
        };
        return toolkit::column(toolkit::text(std::string(heading)).size(14).bold(),
            line(fmt::format("Accuracy: {:.1f}%", side.accuracy()), Color::rgb(0.5f, 0.6f, 0.1f)),
            line(fmt::format("Best/Book: {}", side.best_or_book), Color::rgb(0.1f, 0.6f, 0.1f)),
            line(fmt::format("Excellent: {}", side.excellent), Color::rgb(0.2f, 0.7f, 0.2f)),
            line(fmt::format("Good: {}", side.good), Color::rgb(0.4f, 0.6f, 0.4f)),
            line(fmt::format("Inacc: {}", side.inaccuracies), Color::rgb(0.8f, 0.7f, 0.1f)),
            line(fmt::format("Mistakes: {}", side.mistakes), Color::rgb(0.9f, 0.4f, 0.0f)),
            line(fmt::format("Blunders: {}", side.blunders), Color::rgb(0.8f, 0.1f, 0.1f)))
            .spacing(5)
            .width(fill);
    }

    // The header is a button that is always shown; the figures appear below it only while
    // review_details_open is set.
    Element<Message> report_card(const app::AppState& state)
    {
        auto header = toolkit::button(
            toolkit::row(
                toolkit::text(fmt::format("📊 Pro Game Analysis Report ({})", state.result_label))
                    .size(16)
                    .bold()
                    .color(Color::rgb(0.1f, 0.4f, 0.8f)),
                toolkit::horizontal_space(),
                toolkit::text(state.review_details_open ? "▲ Hide Details" : "▼ View Report")
                    .size(12)
                    .color(Color::rgb(0.4f, 0.4f, 0.4f))))
                          .padding({ 8, 12 })
                          .width(fill)
                          .id("review-card")
                          .style(panel_button_style)
                          .on_press(Message { Message::ToggleReviewDetails {} });
        Element<Message> card(toolkit::Kind::Column);
        card.adopt(std::move(header));
        if (state.review_details_open) {
            // Counted anew from the labels each time the open card is built, so no stored totals
            // can fall out of step with the review.
            ReviewCounts counts = count_review_labels(state.review);
            card.adopt(
                toolkit::row(side_column("White", counts.white), side_column("Black", counts.black))
                    .spacing(20)
                    .padding({ 10, 15 }));
        }
        return toolkit::container(std::move(card).spacing(0)).style(card_style).width(fill);
    }

    // Five lines or so: a pasted game of many more lines scrolls inside the box instead of
    // pushing the save row out of the window.
    constexpr float pgn_box_height = 110;

    Element<Message> pgn_tools(const app::AppState& state)
    {
        // The editor shows pgn_input from the state and sends its text back with PgnInputChanged,
        // the only message here that carries the text.
        auto input = toolkit::text_editor(state.pgn_input)
                         .placeholder("📝 Paste PGN text here to analyze...")
                         .id("pgn_input")
                         .on_input([](std::string text) {
                             return Message { Message::PgnInputChanged { std::move(text) } };
                         })
                         .padding(8)
                         .width(toolkit::fill_portion(3))
                         .height(pgn_box_height);
        // Its message carries no text, so what is analyzed has to have been passed on earlier
        // through PgnInputChanged.
        auto analyze = toolkit::button(toolkit::text("🚀 Analyze").size(14))
                           .padding(8)
                           .width(toolkit::fill_portion(1))
                           .id("pgn-analyze")
                           .style(panel_button_style)
                           .on_press(Message { Message::AnalyzePgnInput {} });
        // Keeps the two buttons alike in all but label, ID and message. The message is taken by
        // value and moved into the button.
        auto save_button = [](const char* label, const char* id, Message message) {
            return toolkit::button(toolkit::text(label).size(14))
                .padding({ 6, 15 })
                .id(id)
                .style(panel_button_style)
                .on_press(std::move(message));
        };
        return toolkit::column(toolkit::row(std::move(input), std::move(analyze))
                                   .spacing(10)
                                   .align_y(toolkit::Alignment::Center),
            toolkit::row(save_button("📥 Save", "pgn-save", Message { Message::SaveGame {} }),
                save_button("➕ Update", "pgn-append", Message { Message::AppendGame {} }))
                .spacing(15))
            .spacing(15);
    }
}

// Played moves come first in order, then the undone ones. The position in the result is the index
// by which review and variation_map are searched.
std::vector<MoveEntry> move_entries(const app::AppState& state)
{
    std::vector<MoveEntry> entries;
    entries.reserve(state.san_moves.size() + state.redo_san_moves.size());
    for (const auto& san : state.san_moves)
        entries.push_back({ san, true });
    // The undone moves are stored with the next one to replay at the back, so they are read
    // backwards. With e4 e5 played and Nc6, Nf3 stored, the list is e4 e5 Nf3 Nc6.
    for (auto it = state.redo_san_moves.rbegin(); it != state.redo_san_moves.rend(); ++it)
        entries.push_back({ *it, false });
    return entries;
}

// The order of the tests matters: the current move is also a played one and would turn black if
// that were asked first. With played at 0 no move is current, since j + 1 is at least 1.
Color move_colour(std::size_t j, std::size_t played, bool is_played)
{
    if (played == j + 1)
        return Color::rgb8(129, 182, 76);
    if (is_played)
        return toolkit::black;
    // Undone moves are grey, White's (even j) slightly lighter than Black's.
    return j % 2 == 0 ? Color::rgb(0.6f, 0.6f, 0.6f) : Color::rgb(0.5f, 0.5f, 0.5f);
}

// Looks for each word anywhere in the label, with case respected, so a label may hold other text
// around the word. The first match in table order wins, and a label with none of the words is
// grey.
Color move_class_color(std::string_view label)
{
    struct Match {
        std::string_view word;
        Color colour;
    };
    // "Miss" is not part of "Mistake", so these two entries cannot take each other's labels.
    static constexpr Match matches[] = {
        { "Blunder", Color::rgb(0.8f, 0.1f, 0.1f) },
        { "Mistake", Color::rgb(0.9f, 0.4f, 0.0f) },
        { "Miss", Color::rgb(0.7f, 0.2f, 0.5f) },
        { "Inaccuracy", Color::rgb(0.8f, 0.7f, 0.1f) },
        { "Book", Color::rgb(0.6f, 0.4f, 0.2f) },
        { "Good", Color::rgb(0.4f, 0.6f, 0.4f) },
        { "Excellent", Color::rgb(0.2f, 0.7f, 0.2f) },
        { "Brilliant", Color::rgb(0.1f, 0.8f, 0.8f) },
        { "Great", Color::rgb(0.2f, 0.6f, 0.8f) },
        { "Best", Color::rgb(0.1f, 0.7f, 0.1f) },
    };
    for (const auto& match : matches)
        if (contains(label, match.word))
            return match.colour;
    return Color::rgb(0.4f, 0.4f, 0.4f);
}

// Each error costs twice its weight, spread over the side's moves. With 20 moves, 1 blunder and 2
// mistakes the penalty is 20 + 20 = 40, so the result is 100 - 80 / 20 = 96. If every move is a
// blunder it is 60.
float SideCounts::accuracy() const
{
    float penalty = 20.0f * static_cast<float>(blunders) + 10.0f * static_cast<float>(mistakes)
        + 4.0f * static_cast<float>(inaccuracies);
    // A side without labelled moves divides by 1 instead of 0 and comes out at 100.
    return 100.0f - 2.0f * penalty / static_cast<float>(std::max<std::uint32_t>(moves, 1));
}

// Labels are keyed by the same index as the move list, counted from 0, so even keys are White's
// moves and odd keys Black's.
ReviewCounts count_review_labels(const std::map<std::size_t, std::string>& labels)
{
    ReviewCounts counts;
    for (const auto& [index, label] : labels) {
        SideCounts& side = index % 2 == 0 ? counts.white : counts.black;
        // Counted before the label is looked at, so a label that no branch below matches still
        // adds to the moves that accuracy divides by.
        ++side.moves;
        // The chain puts a label into at most one count, the first that matches, so the error
        // counts together never exceed moves.
        if (contains(label, "Blunder"))
            ++side.blunders;
        else if (contains(label, "Mistake"))
            ++side.mistakes;
        else if (contains(label, "Inaccuracy"))
            ++side.inaccuracies;
        else if (contains(label, "Excellent") || contains(label, "Great"))
            ++side.excellent;
        else if (contains(label, "Good"))
            ++side.good;
        else if (contains(label, "Best") || contains(label, "Book") || contains(label, "Brilliant"))
            ++side.best_or_book;
    }
    return counts;
}

Element<Message> notation_page(const app::AppState& state)
{
    Element<Message> page(toolkit::Kind::Column);
    page.adopt(opening_row(state));
    page.adopt(move_list(state));
    // The report belongs to Classroom mode and stays away while reviewing is set. Otherwise the
    // move list, which fills the free height, takes its room.
    if (state.mode == board::PlayMode::Classroom && !state.reviewing)
        page.adopt(report_card(state));
    page.adopt(pgn_tools(state));
    return toolkit::container(std::move(page).spacing(10)).padding({ 5, 10 });
}

}
