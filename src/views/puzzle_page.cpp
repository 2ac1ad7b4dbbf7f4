/*
 * Builds the right panel's page for the puzzle at state.puzzle_index, or a centred notice when
 * that index points at no puzzle. puzzle_page only reads the state: text_row and page_button turn
 * typing and presses into puzzle-tab messages, which tab wraps into the application's Message.
 * Labels are translated into puzzle_tab_lang, and framed puts either outcome into the same
 * scrollable container.
 */
#include "views/puzzle_page.h"

#include "lang/lang.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using P = app::PuzzleTabMessage;
    using toolkit::Element;
    using toolkit::fill;

    Message tab(P message)
    {
        // The elements carry app::Message and not the tab's own type, so the controls here send
        // their messages through this wrapper.
        return Message::PuzzleTab { std::move(message) };
    }

    Element<Message> page_button(app::Language lang, const char* id, P message)
    {
        return toolkit::button(toolkit::text(app::translate(lang, id)))
            .style(panel_button_style)
            .on_press(tab(std::move(message)));
    }

    // A box whose typing is dropped by the handler, so it keeps showing `text`, beside its
    // copy button and, for links, an open button.
    Element<Message> text_row(app::Language lang, const std::string& text, bool openable)
    {
        Element<Message> row = toolkit::row(
            toolkit::text_input("", text)
                .on_input([](std::string typed) { return tab(P::TextEdited { std::move(typed) }); })
                .width(fill),
            page_button(lang, "copy", P::Copy { text }));
        // The open button is meant for values that are addresses; the FEN row passes false and
        // keeps only its copy button.
        if (openable)
            row.adopt(page_button(lang, "open", P::OpenLink { text }));
        return row;
    }

    Element<Message> framed(Element<Message> page)
    {
        return toolkit::container(toolkit::scrollable(std::move(page))).height(fill).center_x();
    }
}

std::string puzzle_link(const std::string& puzzle_id)
{
    return std::string(lichess_site) + "/training/" + puzzle_id;
}

Element<Message> puzzle_page(const app::AppState& state)
{
    app::Language lang = state.puzzle_tab_lang;
    // Covers an empty list as well as an index past the end: with 3 puzzles, index 2 is shown and
    // index 3 gives the notice. The element access below relies on this check.
    if (state.puzzle_index >= state.puzzles.size())
        return framed(toolkit::column(toolkit::text(app::translate(lang, "no_puzzle"))
                                          .width(fill)
                                          .align_x(toolkit::Alignment::Center))
                          .spacing(10));

    const puzzles::Puzzle puzzle = state.puzzles[state.puzzle_index];
    auto figure = [&](const char* id, std::int32_t value) {
        // The number follows the translated label directly, so a separating colon or space has to
        // be part of the translation.
        return toolkit::text(app::translate(lang, id) + std::to_string(value));
    };
    Element<Message> page = toolkit::column(toolkit::text(app::translate(lang, "puzzle_link")),
        text_row(lang, puzzle_link(puzzle.puzzle_id), true),
        toolkit::text(app::translate(lang, "fen")), text_row(lang, state.puzzle_fen, false),
        figure("rating", puzzle.rating), figure("rd", puzzle.rd),
        figure("popularity", puzzle.popularity), figure("times_played", puzzle.nb_plays),
        toolkit::text(app::translate(lang, "themes")), toolkit::text(puzzle.themes),
        toolkit::text(app::translate(lang, "url")), text_row(lang, puzzle.game_url, true),
        page_button(lang, "screenshot", P::TakeScreenshot {}).id("puzzle-screenshot"),
        page_button(lang, "export_pdf_btn", P::ExportPdf {}),
        page_button(lang, "export_pgn", P::ExportPgn {}).padding(5))
                                .spacing(10)
                                .padding({ 0, 30 })
                                .align_x(toolkit::Alignment::Center);
    return framed(std::move(page));
}

}
