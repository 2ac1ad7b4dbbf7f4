/*
 * Assembles the right column and the side panel around it. side_panel_view builds the search,
 * settings and puzzle pages and hands them to main_view as SidePages; right_column takes such a
 * set, moves the chosen one into its column and builds the other tabs' pages itself. engine_box
 * joins shown_evaluation, which picks text and colour, with first_move, which turns an engine line
 * into a playable message.
 */
#include "views/right_column.h"

#include <cstdlib>
#include "chess/san.h"
#include "chess/uci.h"
#include "model/version.h"
#include "views/game_fetcher_page.h"
#include "views/game_library_page.h"
#include "views/master_moves_page.h"
#include "views/notation_page.h"
#include "views/options.h"
#include "views/puzzle_page.h"
#include "views/screens.h"
#include "views/search_page.h"
#include "views/settings_page.h"
#include "views/styles.h"
#include "views/trainer_panel.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Element;
    using toolkit::fill;

    Element<Message> framed(Element<Message> page)
    {
        return toolkit::container(std::move(page)).width(fill).height(fill).padding(16).center();
    }

    // The engine writes its lines in coordinate notation; the board plays SAN with English
    // letters, so a line's button sends its first move written so, or nothing when the move
    // does not fit the position on the board.
    std::optional<Message> first_move(const app::AppState& state, const std::string& line)
    {
        // A line may carry a prefix before its moves: "0.35 | e2e4 e7e5" is cut after the bar to
        // "e2e4 e7e5" and then at the first space to "e2e4". Without a bar the line is read from
        // its start, and without a space the whole rest is taken as the move.
        auto bar = line.find(" | ");
        std::string moves = bar == std::string::npos ? line : line.substr(bar + 3);
        std::string uci = moves.substr(0, moves.find(' '));
        if (state.history.empty())
            return std::nullopt;
        const chess::Position& position = state.history.back();
        auto move = chess::parse_uci(position, uci);
        if (!move)
            return std::nullopt;
        return Message { Message::PlayMove { chess::to_san(position, *move) } };
    }

    Element<Message> about_page()
    {
        return Element<Message>(
            toolkit::column(toolkit::text(std::string(app::window_title)).size(18))
                .spacing(10)
                .padding(16));
    }
}

ShownEvaluation shown_evaluation(const std::string& eval_text)
{
    bool mate = eval_text.find("Mate") != std::string::npos;
    char* end = nullptr;
    float value = std::strtof(eval_text.c_str(), &end);
    // strtof stops at the first character it cannot read, so the text counts as a number only when
    // the stop is at its end. "0.35" does and becomes "+0.35"; "0.00" and "-0.20" stay as they are
    // and are not good. A text with "Mate" in it is good without being a number and gets no plus.
    bool number = !eval_text.empty() && end && *end == '\0';
    bool positive = number && value > 0;
    if (positive && !mate)
        return { "+" + eval_text, true };
    return { eval_text, positive || mate };
}

Element<Message> page_picker(PanelTab selected)
{
    return toolkit::container(
        toolkit::pick_list(
            panel_tab_options(), std::optional(selected),
            [](PanelTab tab) { return Message { Message::PanelTabSelected { tab } }; },
            panel_tab_label)
            .width(400)
            .padding({ 5, 10 })
            .style(picker_style)
            .menu_style(picker_menu_style))
        .padding({ 4, 8 });
}

Element<Message> engine_box(const app::AppState& state)
{
    ShownEvaluation eval = shown_evaluation(state.engine_eval_text);
    toolkit::Color colour
        = eval.good ? toolkit::Color::rgb(0.1f, 0.6f, 0.1f) : toolkit::Color::rgb(0.8f, 0.2f, 0.1f);
    Element<Message> lines(toolkit::Kind::Column);
    for (std::size_t i = 0; i < state.engine_lines.size(); ++i) {
        const std::string& line = state.engine_lines[i];
        // A skipped entry still uses up its number: with the second of three lines empty, the
        // buttons read 1 and 3.
        if (line.empty())
            continue;
        auto button = toolkit::button(toolkit::text(std::to_string(i + 1) + ". " + line).size(13))
                          .padding({ 4, 8 });
        // A line whose first move does not fit the board is still shown, as a button without a
        // press message.
        if (auto message = first_move(state, line))
            lines.adopt(std::move(button).on_press(std::move(*message)));
        else
            lines.adopt(std::move(button));
    }
    return toolkit::column(toolkit::row(toolkit::text(eval.text).size(18).color(colour),
                               toolkit::text("Best: " + state.engine_best_move)
                                   .size(14)
                                   .color(toolkit::Color::rgb(0.4f, 0.4f, 0.4f)))
                               .spacing(15)
                               .align_y(toolkit::Alignment::Center),
        toolkit::container(toolkit::scrollable(std::move(lines))).height(100).padding({ 0, 8 }))
        .padding(8);
}

Element<Message> right_column(const app::AppState& state, SidePages pages)
{
    Element<Message> column(toolkit::Kind::Column);
    // The trainer panel replaces picker, engine box and page, so this returns before they are
    // adopted and the handed-in pages are dropped.
    if (state.mode == board::PlayMode::Course) {
        column.adopt(trainer_panel(state));
        return std::move(column).width(fill).height(fill);
    }
    column.adopt(page_picker(state.panel_tab));
    if (!state.engine_eval_text.empty())
        column.adopt(engine_box(state));
    // There is no default case, so a new PanelTab needs its own here; without it only the picker
    // and the engine box would appear.
    switch (state.panel_tab) {
    case PanelTab::Search:
        column.adopt(std::move(pages.search));
        break;
    case PanelTab::Settings:
        column.adopt(std::move(pages.settings));
        break;
    case PanelTab::CurrentPuzzle:
        column.adopt(std::move(pages.current_puzzle));
        break;
    case PanelTab::About:
        column.adopt(about_page());
        break;
    case PanelTab::Notation:
        column.adopt(notation_page(state));
        break;
    case PanelTab::MasterMoves:
        column.adopt(master_moves_page(state, std::chrono::system_clock::now()));
        break;
    case PanelTab::GameLibrary:
        column.adopt(game_library_page(state));
        break;
    case PanelTab::GameFetchers:
        column.adopt(game_fetcher_page(state));
        break;
    }
    return std::move(column).width(fill).height(fill);
}

Element<Message> side_panel_view(const app::AppState& state, toolkit::Size area)
{
    // The three pages are built on each call, whichever tab is selected; right_column later uses
    // at most one of them.
    SidePages pages;
    pages.search = framed(search_tab_view(state.search_tab));
    pages.settings = framed(settings_page(state.settings_tab));
    pages.current_puzzle = framed(puzzle_page(state));
    return main_view(state, area, std::move(pages));
}

}
