/*
 * Builds the puzzle search tab: a form while idle, a progress panel while a search runs.
 * search_tab_view picks between the two and stacks the form from cards for source, thresholds,
 * filters and promotion piece, with the search button at the end. The controls take their values
 * from SearchTabState and answer with search messages that tab wraps, so a choice shows once the
 * state has been updated and the tab built again.
 */
#include "views/search_page.h"

#include <algorithm>
#include <string>
#include <vector>
#include "lang/lang.h"
#include "views/options.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using S = app::SearchMessage;
    using toolkit::Element;
    using toolkit::fill;

    constexpr toolkit::Color heading_grey = toolkit::Color::rgb(0.4f, 0.4f, 0.4f);

    Message tab(S message)
    {
        return Message::SearchTab { std::move(message) };
    }

    toolkit::Widget heading(std::string text)
    {
        return toolkit::text(std::move(text)).size(12).color(heading_grey);
    }

    template <typename C> auto card(C&& content)
    {
        return toolkit::container(std::forward<C>(content))
            .width(fill)
            .padding(16)
            .style(card_style);
    }

    Element<Message> searching_panel(const puzzles::SearchTabState& search)
    {
        return Element<Message>(toolkit::column(
            toolkit::text("🔍 Database Analytics Active").size(22),
            toolkit::progress_bar(0, 100, search_progress(search.scanned, search.total)).height(30),
            toolkit::text(
                "Scanned: " + std::to_string(search.scanned) + " / " + std::to_string(search.total))
                .size(13),
            toolkit::text("Matched: " + std::to_string(search.matched) + " Puzzles")
                .size(13)
                .color(toolkit::Color::rgb(0.1f, 0.6f, 0.1f)),
            toolkit::text("Background query execution running safely. You can browse other "
                          "features concurrently.")
                .size(12)
                .color(toolkit::Color::rgb(0.5f, 0.5f, 0.5f)))
                                    .spacing(12)
                                    .padding(20));
    }

    template <typename F>
    Element<Message> threshold_row(app::Language lang, const char* label_id, int min, int max,
        int value, F on_change, std::string shown)
    {
        // Only the slider's position is clamped, which keeps it inside its range when the stored
        // value is not: 3200 with a maximum of 3000 puts the handle at 3000, while the text in
        // shown, made by the caller from the stored value, still reads 3200. min must not exceed
        // max, as std::clamp is undefined otherwise.
        return toolkit::row(toolkit::text(app::translate(lang, label_id)).size(14).width(120),
            toolkit::slider(min, max, std::clamp(value, min, max), std::move(on_change))
                .step(1)
                .height(16)
                .style(slider_style),
            toolkit::container(toolkit::text(std::move(shown)).size(12))
                .width(75)
                .padding({ 4, 8 })
                .style(table_header_style))
            .spacing(15)
            .align_y(toolkit::Alignment::Center);
    }

    template <typename T, typename F, typename L>
    Element<Message> picker(std::vector<T> options, std::optional<T> selected, F f, L label)
    {
        return toolkit::pick_list(std::move(options), std::move(selected), std::move(f), label)
            .width(fill)
            .padding({ 5, 10 })
            .style(picker_style)
            .menu_style(picker_menu_style);
    }

    Element<Message> group(
        app::Language lang, const char* label_id, Element<Message> control, float gap = 5)
    {
        return toolkit::column(
            toolkit::text(app::translate(lang, label_id)).size(13), std::move(control))
            .spacing(gap);
    }

    Element<Message> filters(const puzzles::SearchTabState& search)
    {
        app::Language lang = search.lang;
        Element<Message> groups = toolkit::column(
            group(lang, "tactics_theme",
                picker(
                    theme_options(lang), std::optional(search.theme),
                    [](puzzles::ThemeOption o) { return tab(S::ThemeSelected { o }); },
                    theme_label)),
            group(lang, "in_opening",
                picker(
                    opening_options(lang), std::optional(search.opening),
                    [](puzzles::OpeningOption o) { return tab(S::OpeningSelected { o }); },
                    opening_label)));
        // Variation and side refine a chosen opening, so both groups are left out while the
        // opening is Any.
        if (search.opening.opening != app::Openings::Any) {
            // The chosen variation is found by its name: after a new opening it is "Any" of
            // no family, while the list's first entry is "Any" of the chosen family.
            auto variations = variation_options(search.opening.opening, lang);
            // Matching goes by name alone, and selected becomes a copy of the list's own entry, so
            // the picker is given an option that it contains. Without a match it stays empty and
            // no entry is marked. Being a copy, it remains valid when variations is moved into the
            // picker below.
            std::optional<puzzles::VariationOption> selected;
            for (const auto& option : variations)
                if (option.variation.name == search.variation.variation.name)
                    selected = option;
            groups.adopt(group(lang, "variation",
                picker(
                    std::move(variations), selected,
                    [](puzzles::VariationOption o) { return tab(S::VariationSelected { o }); },
                    variation_label)));
            // Values below side_none_chosen are real choices; for others side stays empty and no
            // radio button is marked.
            std::optional<std::uint8_t> side;
            if (search.side < puzzles::side_none_chosen)
                side = search.side;
            Element<Message> sides(toolkit::Kind::Row);
            static constexpr const char* side_ids[] = { "any", "white", "black" };
            // The loop value is both the index into side_ids and the number cast to OpeningSide,
            // so the order of the labels has to agree with that enum: value 1 shows the "white"
            // label and sends the side numbered 1.
            for (std::uint8_t value = 0; value < 3; ++value)
                sides.adopt(toolkit::radio(app::translate(lang, side_ids[value]), value, side,
                    [](std::uint8_t v) {
                        return tab(S::SideSelected { static_cast<app::OpeningSide>(v) });
                    })
                                .widget_size(16)
                                .spacing(8)
                                .style(radio_style));
            groups.adopt(group(lang, "side", std::move(sides).spacing(20), 6));
        }
        return card(
            toolkit::column(heading("Tactical Context Filters"), std::move(groups).spacing(12))
                .spacing(12));
    }

    Element<Message> promotion_card(const puzzles::SearchTabState& search)
    {
        Element<Message> buttons(toolkit::Kind::Row);
        // The list sets the order of the buttons in the row. Each number is both the icon's index
        // and the piece value sent, so reordering the list moves the buttons without changing what
        // they send.
        for (std::uint8_t value : { 4, 1, 3, 2 }) {
            // The icon list may be shorter than the values need: with 3 icons, values 4 and 3 get
            // an empty image path where indexing would read past the end.
            std::string icon = value < search.promotion_icons.size() ? search.promotion_icons[value]
                                                                     : std::string();
            auto b = toolkit::button(toolkit::image(icon).width(fill).height(fill))
                         .width(50)
                         .height(50)
                         .on_press(tab(S::PromotionPieceSelected { value }));
            if (value == search.promotion_piece)
                buttons.adopt(std::move(b).style(selected_button_style));
            else
                buttons.adopt(std::move(b).style(plain_button_style));
        }
        return card(toolkit::column(toolkit::text(app::translate(search.lang, "promotion_piece"))
                                        .size(12)
                                        .color(heading_grey),
            std::move(buttons).spacing(10))
                        .spacing(12));
    }
}

float search_progress(std::uint64_t scanned, std::uint64_t total)
{
    // A total of 0 returns early because it cannot be divided by. Otherwise the product is formed
    // before the integer division, so 1 of 3 gives 100 / 3 = 33, where dividing first would give
    // 0. The fraction is dropped, and the cap holds the result at 100 when scanned exceeds total.
    if (total == 0)
        return 0;
    return float(std::min<std::uint64_t>(scanned * 100 / total, 100));
}

Element<Message> search_tab_view(const puzzles::SearchTabState& search)
{
    // The panel replaces the whole form, so neither a second search nor a changed filter can be
    // sent from this tab while one runs.
    if (search.searching)
        return searching_panel(search);
    app::Language lang = search.lang;

    Element<Message> sources(toolkit::Kind::Row);
    // The source is kept as a number, 0 for the puzzle database and 1 for the favourites; the
    // radio button whose value equals search.source is the marked one.
    sources.adopt(toolkit::radio("🌐 Puzzles DB", std::uint8_t(0), std::optional(search.source),
        [](std::uint8_t v) { return tab(S::SourceSelected { v }); })
                      .widget_size(15)
                      .spacing(8)
                      .style(radio_style));
    sources.adopt(toolkit::radio("⭐ Favorites", std::uint8_t(1), std::optional(search.source),
        [](std::uint8_t v) { return tab(S::SourceSelected { v }); })
                      .widget_size(15)
                      .spacing(8)
                      .style(radio_style));

    // The ratings run from 0 to 3000, but popularity is signed, from -100 to 100, so a value of 0
    // puts its handle in the middle of the slider.
    auto thresholds = toolkit::column(heading("Performance & ELO Thresholds"),
        threshold_row(
            lang, "min_rating", 0, 3000, search.min_rating,
            [](int v) { return tab(S::MinRatingChanged { v }); },
            std::to_string(search.min_rating) + " ELO"),
        threshold_row(
            lang, "max_rating", 0, 3000, search.max_rating,
            [](int v) { return tab(S::MaxRatingChanged { v }); },
            std::to_string(search.max_rating) + " ELO"),
        threshold_row(
            lang, "min_popularity", -100, 100, search.min_popularity,
            [](int v) { return tab(S::MinPopularityChanged { v }); },
            std::to_string(search.min_popularity) + "%"))
                          .spacing(12);

    auto form = toolkit::column(
        card(toolkit::column(heading("Database Source Selection"), std::move(sources).spacing(20))
                 .spacing(12)),
        card(std::move(thresholds)), filters(search), promotion_card(search),
        toolkit::space(fill, 5),
        toolkit::button(
            toolkit::text("🔍 " + app::translate(lang, "btn_search")).size(16).center_x())
            .width(fill)
            .padding(12)
            .style(panel_button_style)
            .on_press(tab(S::Search {})))
                    .spacing(16)
                    .max_width(650)
                    .padding({ 0, 20, 20, 20 });
    return toolkit::scrollable(std::move(form));
}

}
