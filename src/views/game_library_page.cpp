/*
 * Builds the library page from the app state without changing it: clicks and typing leave as
 * Message values. game_library_page stacks the buttons, info box, search box, table header and
 * rows. game_rows runs the games of library_filtered past library_game_matches, copies those that
 * pass into ShownGame records and hands them to a lazy column, which calls game_row for the rows
 * it needs. Each record keeps its game's index in library_filtered, so a click still names the
 * right game when the search has left others out.
 */
#include "views/game_library_page.h"

#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include "base/text_case.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Color;
    using toolkit::Element;
    using toolkit::fill;
    using toolkit::fill_portion;
    using toolkit::fixed;

    const Color grey_text = Color::rgb(0.4f, 0.4f, 0.4f);
    const Color number_text = Color::rgb(0.5f, 0.5f, 0.5f);

    // Cuts blanks from both ends only; those between words stay. " 1-0 " becomes "1-0".
    std::string trimmed(std::string_view text)
    {
        const char* blanks = " \t\r\n\f\v";
        auto first = text.find_first_not_of(blanks);
        // Text of nothing but blanks ends here, so the search for the last character below always
        // finds one.
        if (first == std::string_view::npos)
            return {};
        auto last = text.find_last_not_of(blanks);
        // Both positions are inclusive, hence the + 1: in " 1-0 " first is 1 and last is 3, which
        // makes 3 characters.
        return std::string(text.substr(first, last - first + 1));
    }

    // The date is taken in UTC, so it can differ from the user's local date around midnight. It is
    // read anew each time the page is built.
    std::string today_utc()
    {
        std::time_t now = std::time(nullptr);
        std::tm utc {};
        ::gmtime_r(&now, &utc);
        // A date such as 2024-05-01 takes 10 characters and the terminating null, so 16 bytes
        // leave room to spare.
        char text[16] = {};
        std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
        return text;
    }

    Element<Message> info_text(std::string text)
    {
        return Element<Message>(toolkit::text(std::move(text)).size(12).color(grey_text));
    }

    // Two columns of equal width. The count is the size of library_filtered as a whole, not the
    // number of rows that the search text leaves in game_rows.
    Element<Message> info_box(const app::AppState& state)
    {
        auto left = toolkit::column(info_text("📋 Event: Game Browser Library"),
            info_text("📅 Date Track: " + today_utc()),
            info_text("🌐 Library Source: Chess.com / Lichess"))
                        .spacing(4)
                        .width(fill);
        auto right = toolkit::column(
            info_text("📂 File Name: " + library_file_name(state.settings.pgn_database_path)),
            info_text(fmt::format("📊 Loaded Games: {}", state.library_filtered.size())))
                         .spacing(4)
                         .width(fill);
        return toolkit::container(toolkit::row(std::move(left), std::move(right)).spacing(20))
            .padding(14)
            .width(fill)
            .style(card_style);
    }

    // The fill portions 2, 4, 4 and 1 and the 35 of the number column are repeated in game_row.
    // Change them in both places, or the headings drift away from their columns.
    Element<Message> header_row()
    {
        auto cell = [](const char* text, toolkit::Length width) {
            return Element<Message>(toolkit::text(text).size(12).width(width));
        };
        return toolkit::container(
            toolkit::row(cell("#", fixed(35)), cell("Date", fill_portion(2)),
                cell("White Player", fill_portion(4)),
                Element<Message>(toolkit::container(toolkit::text("Result").size(12))
                                     .width(fixed(65))
                                     .center_x()),
                cell("Black Player", fill_portion(4)), cell("Eco", fill_portion(1)))
                .spacing(8)
                .padding({ 8, 12 }))
            .width(fill)
            .style(table_header_style);
    }

    // What a shown row needs of its game, copied so that the rows built later, as they scroll
    // into view, do not depend on the state the page was built from.
    struct ShownGame {
        // The place in library_filtered, not among the shown rows. If a search leaves only games 0
        // and 7, the second row holds 7, shows "8." and sends 7 when clicked.
        std::size_t index;
        std::string year, white, black, result, eco;
    };

    // Every row is one height, so only the rows in view are built and laid out.
    constexpr float row_height = 40;

    // Builds one table row as a button. The lazy column calls it through the callback in
    // game_rows, so it may read only the copied record, never the app state.
    Element<Message> game_row(const ShownGame& game)
    {
        // The trimmed text serves both as the badge's label and as the key for result_style, so
        // blanks around a result cannot change its style.
        std::string result = trimmed(game.result);
        auto badge = toolkit::container(toolkit::text(result).size(11))
                         .width(fixed(60))
                         .padding({ 2, 4 })
                         .center_x()
                         .style(result_style(result));
        auto cells = toolkit::row(toolkit::text(fmt::format("{}.", game.index + 1))
                                      .size(12)
                                      .width(fixed(35))
                                      .color(number_text),
            toolkit::text(game.year).size(12).width(fill_portion(2)),
            toolkit::text(game.white).size(12).width(fill_portion(4)), std::move(badge),
            toolkit::text(game.black).size(12).width(fill_portion(4)),
            toolkit::text(game.eco).size(11).width(fill_portion(1)).color(grey_text))
                         .spacing(8)
                         .padding({ 6, 12 })
                         .align_y(toolkit::Alignment::Center);
        // The height has to be the same row_height that game_rows gives to lazy_column, which
        // places rows by that number without measuring them.
        return toolkit::button(std::move(cells))
            .padding({ 5, 10 })
            .width(fill)
            .height(fixed(row_height))
            .style(panel_button_style)
            .on_press(Message { Message::LibraryGameSelected { game.index } });
    }

    // Gives one of three things: a note that no games are loaded, a note that the search matched
    // none, or the scrolling table.
    Element<Message> game_rows(const app::AppState& state)
    {
        if (state.library_filtered.empty())
            return toolkit::container(
                toolkit::text("No entries loaded in local schema.").size(13).color(number_text))
                .padding(15);
        // Lowered once here instead of once per game, because library_game_matches expects its
        // search text to be in lower case already.
        const std::string search = base::to_lower_unicode(state.library_search);
        // The callback given to lazy_column outlives this function, so it shares ownership of the
        // records. Copying the callback then copies a pointer and not the whole list.
        auto shown = std::make_shared<std::vector<ShownGame>>();
        for (std::size_t i = 0; i < state.library_filtered.size(); ++i) {
            const games::PgnGame& game = state.library_filtered[i];
            if (library_game_matches(game, search))
                shown->push_back(
                    { i, game.year, game.white, game.black, game.result, eco_code(game.moves) });
        }
        if (shown->empty())
            return toolkit::scrollable(
                toolkit::column(toolkit::text("No matching games found.").size(12)).width(fill))
                .width(fill)
                .height(fill);
        // The callback's argument counts shown rows from 0, so it indexes the records and not
        // library_filtered.
        auto rows = toolkit::lazy_column(shown->size(), row_height,
            [shown](std::size_t row) { return game_row((*shown)[row]); });
        return toolkit::scrollable(std::move(rows).spacing(3).width(fill)).width(fill).height(fill);
    }
}

// Looks at the first move, then at the reply, comparing the text exactly. e4 c5 gives B20, while
// e4 a6 matches no listed reply and gives B00.
std::string eco_code(const std::vector<std::string>& moves)
{
    if (moves.empty())
        return "A00";
    const std::string& first = moves[0];
    // A game of one move leaves this empty. That equals no listed reply, so pick falls through to
    // the general code of the first move.
    const std::string second = moves.size() > 1 ? moves[1] : std::string();
    struct Reply {
        const char* move;
        const char* code;
    };
    // Returns the code of the first entry that equals the second move, or the fallback when there
    // is none.
    auto pick = [&](std::initializer_list<Reply> replies, const char* otherwise) {
        for (const Reply& reply : replies)
            if (second == reply.move)
                return std::string(reply.code);
        return std::string(otherwise);
    };
    if (first == "e4")
        return pick({ { "c5", "B20" }, { "e5", "C20" }, { "e6", "C00" }, { "c6", "B10" },
                        { "d6", "B07" }, { "g6", "B06" }, { "d5", "B01" }, { "Nf6", "B02" } },
            "B00");
    if (first == "d4")
        return pick({ { "f5", "A80" }, { "e6", "A40" }, { "c5", "A43" }, { "Nf6", "A45" } }, "D00");
    if (first == "c4")
        return pick({ { "e5", "A20" }, { "c5", "A30" }, { "Nf6", "A15" } }, "A10");
    if (first == "Nf3")
        return pick({ { "Nf6", "A05" }, { "d5", "A06" } }, "A04");
    if (first == "f4")
        return "A02";
    if (first == "b3")
        return "A01";
    return "A00";
}

// The caller must pass the search text already lowered; only the game's fields are lowered here.
// Fields are tested one at a time, so a search that joins a name and a year finds nothing.
bool library_game_matches(const games::PgnGame& game, std::string_view lowered_search)
{
    // An empty text would be found in the first field anyway; returning early spares lowering that
    // field for every game.
    if (lowered_search.empty())
        return true;
    for (const std::string* text : { &game.white, &game.black, &game.result, &game.year })
        if (base::to_lower_unicode(*text).find(lowered_search) != std::string::npos)
            return true;
    return false;
}

// An empty path, or one that ends in a separator such as "/games/", has no last component and
// reads the same as no path at all.
std::string library_file_name(const std::optional<std::string>& pgn_database_path)
{
    if (!pgn_database_path)
        return "No file loaded";
    std::string name = std::filesystem::path(*pgn_database_path).filename().string();
    return name.empty() ? "No file loaded" : name;
}

Element<Message> game_library_page(const app::AppState& state)
{
    auto buttons = toolkit::row(toolkit::button(toolkit::text("📁 Open File").size(14))
                                    .padding({ 6, 14 })
                                    .style(open_file_button_style)
                                    .on_press(Message { Message::OpenPgnFile {} }),
        toolkit::button(toolkit::text("📋 Paste & Analyze").size(14))
            .padding({ 6, 14 })
            .style(paste_button_style)
            .on_press(Message { Message::PasteAndAnalyze {} }))
                       .spacing(10);
    // The box shows library_search from the state. Typing only sends the new text as a message, so
    // the box and the rows follow the same value.
    auto search
        = toolkit::text_input("🔍 Search by Player, Event, Result, or Eco...", state.library_search)
              .id("library-search")
              .padding(10)
              .width(fill)
              .on_input([](std::string text) {
                  return Message { Message::LibrarySearchChanged { std::move(text) } };
              });
    // The column fills the height so that the table, which is last and also fills, gets what the
    // parts above it leave and scrolls within that.
    return toolkit::container(
        toolkit::column(toolkit::text("Library").size(22), std::move(buttons), info_box(state),
            std::move(search), header_row(), game_rows(state))
            .spacing(12)
            .width(fill)
            .height(fill))
        .padding(12)
        .width(fill)
        .height(fill);
}

}
