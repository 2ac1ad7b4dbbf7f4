/*
 * Builds the reference page from the rows stored in the state: a list of moves with win-draw-loss
 * bars above a list of games. For each move, move_row reads the three shares back out of the row's
 * text with read_share, turns them into pixel widths with bar_widths and draws three coloured
 * segments. Pressing a move, a game or the explorer's switch only sends a Message. The clock is
 * read by the caller and passed in, so the page depends on nothing but its arguments.
 */
#include "views/master_moves_page.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fmt/format.h>
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Color;
    using toolkit::Element;
    using toolkit::fill;

    constexpr float bar_width = 240;

    // The style is a plain function pointer, which is why the three segment styles are free
    // functions without captures.
    Element<Message> segment(
        std::string label, float width, toolkit::ContainerStyle (*style)(const toolkit::Theme&))
    {
        return toolkit::container(toolkit::text(std::move(label)).size(10).color(toolkit::white))
            .padding({ 4, 2 })
            .width(width)
            .center_x()
            .style(style);
    }

    // Each row has an ID ("master-move-0" ...) by which a test finds it on the screen.
    Element<Message> move_row(const openings::MasterMoveRow& row, std::size_t i)
    {
        // All three shares come from the same text, each found by its own letter. A share that
        // cannot be read becomes 0 and still gets a segment of minimum width.
        float win = read_share(row.text, 'W'), draw = read_share(row.text, 'D'),
              loss = read_share(row.text, 'L');
        BarWidths widths = bar_widths(win, draw, loss);
        // The labels show the shares as read, while the widths may have been raised to a minimum,
        // so a narrow segment's label is more exact than its length.
        Element<Message> bar
            = toolkit::row(segment(fmt::format("W:{}%", win), widths.win, win_segment_style),
                segment(fmt::format("D:{}%", draw), widths.draw, draw_segment_style),
                segment(fmt::format("L:{}%", loss), widths.loss, loss_segment_style));
        // The widths 70 and 65 repeat those of the "Move" and "Games" headings in
        // master_moves_page and must change together with them.
        Element<Message> content = toolkit::row(toolkit::text(row.move).size(14).width(70),
            toolkit::text(fmt::format("{}", row.games))
                .size(13)
                .color(Color::rgb(0.4f, 0.4f, 0.4f))
                .width(65),
            std::move(bar))
                                       .spacing(10)
                                       .align_y(toolkit::Alignment::Center);
        return toolkit::button(std::move(content))
            .padding({ 5, 10 })
            .style(toolkit::styles::primary_button)
            .on_press(Message { Message::PlayMove { row.move } })
            .id(fmt::format("master-move-{}", i));
    }

    // A click sends the value stored in the row, not its position i in this list; i only makes the
    // ID.
    Element<Message> game_row(const openings::MasterGameRow& row, std::size_t i)
    {
        Element<Message> card = toolkit::container(
            toolkit::row(toolkit::text("🏆").size(12), toolkit::text(row.text).size(13).width(fill))
                .spacing(10))
                                    .padding({ 12, 16 })
                                    .width(fill)
                                    .style(top_game_card_style);
        return toolkit::button(std::move(card))
            .padding({ 5, 10 })
            .width(fill)
            .style(top_game_button_style)
            .on_press(Message { Message::LibraryGameSelected { row.value } })
            .id(fmt::format("master-game-{}", i));
    }
}

// In "W:45% D:30% L:25%" the letter D leaves ":30% L:25%", the cut at the percent sign leaves
// ":30", and without the colon 30 is read. The letter's case matters.
float read_share(std::string_view text, char letter)
{
    auto at = text.find(letter);
    // A missing letter is replaced by the text "0", so it takes the same path as a real share and
    // ends as 0.
    std::string_view piece = at == std::string_view::npos ? "0" : text.substr(at + 1);
    // Without a percent sign, find gives npos and the whole rest is kept.
    piece = piece.substr(0, piece.find('%'));
    while (!piece.empty() && piece.front() == ':')
        piece.remove_prefix(1);
    float value = 0;
    // from_chars ignores the locale and skips no blanks, so "W: 45%" is read as 0.
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The number must use up the whole piece: "45x" parses as 45 but stops early and counts as 0.
    if (error != std::errc() || end != piece.data() + piece.size())
        return 0;
    return value;
}

// Shares are percentages. 50, 5 and 45 give 120, 12 raised to 22, and 108. The minimums keep room
// for the labels, so the sum can pass 240: 98, 1 and 1 give 235.2 + 22 + 32 = 289.2.
BarWidths bar_widths(float win, float draw, float loss)
{
    // A NaN share fails the comparison below and gets 22; std::max with the minimum first likewise
    // gives 32 for win and loss.
    float draw_width = draw / 100 * bar_width;
    return { std::max(32.0f, win / 100 * bar_width), draw_width > 22 ? draw_width : 22,
        std::max(32.0f, loss / 100 * bar_width) };
}

std::string explorer_toggle_label(bool enabled, int year)
{
    return enabled ? fmt::format("🌐 Mega Database {}", year)
                   : fmt::format("Mega Database {}", year);
}

int utc_year(std::chrono::system_clock::time_point now)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    // tm_year counts from 1900, so 124 stands for 2024.
    return utc.tm_year + 1900;
}

toolkit::ContainerStyle win_segment_style(const toolkit::Theme&)
{
    toolkit::ContainerStyle style;
    style.background = Color::rgb(0.15f, 0.55f, 0.25f);
    // Win is the first segment of the bar and loss the last. Their radius values mirror each
    // other, and the draw segment between them sets none.
    style.border.radius = toolkit::Radius(4, 0, 0, 4);
    return style;
}

toolkit::ContainerStyle draw_segment_style(const toolkit::Theme&)
{
    toolkit::ContainerStyle style;
    style.background = Color::rgb(0.48f, 0.48f, 0.48f);
    return style;
}

toolkit::ContainerStyle loss_segment_style(const toolkit::Theme&)
{
    toolkit::ContainerStyle style;
    style.background = Color::rgb(0.78f, 0.18f, 0.18f);
    style.border.radius = toolkit::Radius(0, 4, 4, 0);
    return style;
}

// Both arguments are ignored, so the button looks the same in every status. Background and border
// come from the card inside it.
toolkit::ButtonStyle top_game_button_style(const toolkit::Theme&, toolkit::ButtonStatus)
{
    toolkit::ButtonStyle style;
    style.text_color = toolkit::black;
    return style;
}

toolkit::ContainerStyle top_game_card_style(const toolkit::Theme&)
{
    toolkit::ContainerStyle style;
    style.background = Color::rgb(0.96f, 0.97f, 0.98f);
    style.border = { Color::rgb(0.87f, 0.89f, 0.92f), 1, toolkit::Radius(8) };
    style.shadow = { Color::rgba(0, 0, 0, 0.03f), { 0, 2 }, 5 };
    return style;
}

Element<Message> master_moves_page(
    const app::AppState& state, std::chrono::system_clock::time_point now)
{
    Element<Message> page(toolkit::Kind::Column);
    // The heading is left out when there is no label and at the starting position, where it would
    // tell nothing.
    if (!state.opening_label.empty() && state.opening_label != "Starting Position")
        page.adopt(toolkit::text(fmt::format("📖 {}", state.opening_label))
                       .size(15)
                       .bold()
                       .color(Color::rgb(0.1f, 0.5f, 0.8f)));

    page.adopt(toolkit::row(toolkit::text("Move").size(13).width(70),
        toolkit::text("Games").size(13).width(65),
        toolkit::text("Win-Draw-Loss").size(13).width(fill),
        toolkit::button(
            toolkit::text(explorer_toggle_label(state.master_moves_enabled, utc_year(now)))
                .size(12))
            .padding({ 5, 12 })
            .style(panel_button_style)
            .on_press(Message { Message::ToggleMasterMoves {} }))
                   .spacing(10)
                   .align_y(toolkit::Alignment::Center));

    // The list and its empty-list note are built in the same column, so the layout below is the
    // same with or without rows.
    Element<Message> moves(toolkit::Kind::Column);
    for (std::size_t i = 0; i < state.master_move_rows.size(); ++i)
        moves.adopt(move_row(state.master_move_rows[i], i));
    if (state.master_move_rows.empty())
        moves.adopt(toolkit::text("No evaluations loaded in active context.")
                        .size(13)
                        .color(Color::rgb(0.5f, 0.5f, 0.5f)));
    // The two lists share the height that is left in the ratio 2 to 3: of 500 pixels the moves get
    // 200 and the games 300. Each scrolls on its own.
    page.adopt(toolkit::container(toolkit::scrollable(std::move(moves).spacing(3)))
                   .width(fill)
                   .height(toolkit::fill_portion(2)));

    page.adopt(toolkit::text("Historical Match Database (Click to Analyze):")
                   .size(14)
                   .color(Color::rgb(0.12f, 0.42f, 0.82f)));

    Element<Message> games(toolkit::Kind::Column);
    for (std::size_t i = 0; i < state.master_game_rows.size(); ++i)
        games.adopt(game_row(state.master_game_rows[i], i));
    if (state.master_game_rows.empty())
        games.adopt(toolkit::text("No matches tracked in active memory buffers.").size(12));
    page.adopt(toolkit::container(toolkit::scrollable(std::move(games).spacing(5)))
                   .width(fill)
                   .height(toolkit::fill_portion(3)));

    return toolkit::container(std::move(page).spacing(14)).padding(12).width(fill).height(fill);
}

}
