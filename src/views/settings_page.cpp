/*
 * Builds the settings page from app::SettingsTab without changing it. Each control shows a value
 * taken from those settings and reports its use as one alternative of app::SettingsTabMessage,
 * which tab() wraps in app::Message; nothing is stored or checked here. The local helpers make the
 * repeated parts: headings, path rows and labelled pick lists. settings_page then joins them into
 * four blocks, directories, appearance, preferences and Save, inside one scrolling column.
 */
#include "views/settings_page.h"

#include <string>
#include <vector>
#include "lang/lang.h"
#include "views/options.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using S = app::SettingsTabMessage;
    using toolkit::Element;
    using toolkit::fill;

    constexpr toolkit::Color heading_color = toolkit::Color::rgb(0.1f, 0.4f, 0.8f);
    // Lichess personal API tokens begin with this prefix.
    constexpr const char* token_placeholder = "lip_...";

    // Takes the message by value and moves it on, so callers can pass a bare alternative such as
    // S::Save {} and let it convert to S.
    Message tab(S message)
    {
        return Message::SettingsTab { std::move(message) };
    }

    // Makes the on_input callback for a text box; Kind is the alternative that carries the text.
    // The lambda captures nothing, so it can outlive the settings object the page was built from.
    // The text goes on as typed: the number boxes use this too, so turning their text into a
    // number is up to whoever handles the message.
    template <typename Kind> auto edits()
    {
        return [](std::string text) { return tab(Kind { std::move(text) }); };
    }

    toolkit::Widget heading(std::string glyph, std::string title)
    {
        return toolkit::row(toolkit::text(std::move(glyph)).size(20),
            toolkit::text(std::move(title)).bold().size(18).color(heading_color))
            .spacing(8)
            .align_y(toolkit::Alignment::Center);
    }

    // The label is always the translated "select"; the message passed in is what tells one button
    // from another, and it is fixed when the page is built.
    Element<Message> select_button(app::Language lang, S message)
    {
        return toolkit::button(toolkit::text(app::translate(lang, "select")).size(14))
            .padding({ 8, 16 })
            .style(panel_button_style)
            .on_press(tab(std::move(message)));
    }

    // Puts a label above a row with the box and its select button. The box arrives finished and is
    // moved in, because its placeholder, text and edit message differ from path to path, while
    // pick is the message of the button alone.
    Element<Message> path_block(
        app::Language lang, const char* label_id, Element<Message> box, S pick)
    {
        return toolkit::column(toolkit::text(app::translate(lang, label_id)).size(14),
            toolkit::row(std::move(box), select_button(lang, std::move(pick)))
                .spacing(10)
                .align_y(toolkit::Alignment::Center))
            .spacing(6);
    }

    // A label of fixed width beside a pick list that fills the rest of the row.
    template <typename T, typename F, typename L>
    Element<Message> pick_row(app::Language lang, const char* label_id, std::vector<T> options,
        T selected, F on_select, L label)
    {
        return toolkit::row(toolkit::text(app::translate(lang, label_id)).size(14).width(180),
            toolkit::pick_list(std::move(options), std::optional<T>(selected), std::move(on_select),
                std::move(label))
                .width(fill)
                .style(picker_style)
                .menu_style(picker_menu_style))
            .spacing(10)
            .align_y(toolkit::Alignment::Center);
    }
}

Element<Message> settings_page(const app::SettingsTab& settings)
{
    // This language words the translated labels of the page. The language pick list shows
    // selected_language instead, which is a separate field.
    app::Language lang = settings.lang;

    Element<Message> engine_box
        = toolkit::text_input("Path to chess engine...", settings.engine_path_text)
              .on_input(edits<S::EnginePathChanged>())
              .padding(10)
              .width(fill);
    // The database path is optional: without one the box gets an empty text and so has only its
    // placeholder to show.
    Element<Message> pgn_box
        = toolkit::text_input("Path to master database...", settings.pgn_path_text.value_or(""))
              .on_input(edits<S::PgnDatabasePathChanged>())
              .padding(10)
              .width(fill);
    // The token is a password: its characters are never shown.
    Element<Message> token_box = toolkit::text_input(token_placeholder, settings.lichess_token_text)
                                     .secure()
                                     .on_input(edits<S::LichessTokenChanged>())
                                     .padding(10)
                                     .width(fill)
                                     .id("lichess-token");

    // The token row is built by hand instead of with path_block, since a token is typed or pasted
    // and has no file to select. The three boxes are moved into the column here and must not be
    // used afterwards.
    auto directories = toolkit::column(heading("📁", "Directories, Engines & APIs"),
        path_block(lang, "engine_path", std::move(engine_box), S::PickEnginePath {}),
        path_block(lang, "pgn_path", std::move(pgn_box), S::PickPgnDatabase {}),
        toolkit::column(toolkit::text("Lichess Personal API Token").size(14),
            toolkit::row(std::move(token_box)).spacing(10).align_y(toolkit::Alignment::Center))
            .spacing(6))
                           .spacing(14);

    // Both lists follow one pattern: the options, the current value, a callback that wraps the
    // chosen theme, and a function that gives an option its label.
    auto appearance = toolkit::column(heading("🎨", "Board Appearance"),
        pick_row(
            lang, "piece_theme", piece_theme_options(), settings.piece_theme,
            [](app::PieceTheme theme) { return tab(S::PieceThemeSelected { theme }); },
            piece_theme_label),
        pick_row(
            lang, "board_theme", board_theme_options(), settings.board_theme,
            [](app::BoardTheme theme) { return tab(S::BoardThemeSelected { theme }); },
            board_theme_label))
                          .spacing(12);

    // The options are copied into a vector below, because pick_row takes its options as
    // std::vector<T>.
    auto languages = app::language_options(lang);
    // T in pick_row is LanguageOption here, so the current choice has to be put together from lang
    // and selected_language to have the same type as the entries. The search limit's label is cut
    // in two, get_first_puzzles1 before the box and get_first_puzzles2 after it, so a translation
    // must read as one sentence around the number.
    auto preferences = toolkit::column(heading("⚙️", "General Preferences"),
        pick_row(
            lang, "language", std::vector<app::LanguageOption>(languages.begin(), languages.end()),
            app::LanguageOption { lang, settings.selected_language },
            [](app::LanguageOption option) { return tab(S::LanguageSelected { option }); },
            language_label),
        toolkit::row(
            toolkit::text(app::translate(lang, "pdf_number_of_pages")).size(14).width(fill),
            toolkit::text_input("", settings.pdf_pages_text)
                .on_input(edits<S::PdfPagesChanged>())
                .width(100)
                .padding(8))
            .spacing(10)
            .align_y(toolkit::Alignment::Center),
        toolkit::row(toolkit::text(app::translate(lang, "get_first_puzzles1")).size(14),
            toolkit::text_input("", settings.search_limit_text)
                .on_input(edits<S::SearchResultsLimitChanged>())
                .width(100)
                .padding(8),
            toolkit::text(app::translate(lang, "get_first_puzzles2")).size(14),
            toolkit::horizontal_space())
            .spacing(8)
            .align_y(toolkit::Alignment::Center))
                           .spacing(12);

    // A failed Save is shown in an error colour, not in the colour of success.
    toolkit::Color status_color
        = settings.status_is_error ? status_error_color : status_success_color;
    // The status line is part of the column even when its text is empty. Its text comes from the
    // settings, so a new result shows when the page is next built.
    auto save = toolkit::column(
        toolkit::button(toolkit::text(app::translate(lang, "save")).bold().size(16).center_x())
            .width(fill)
            .padding(12)
            .style(panel_button_style)
            .on_press(tab(S::Save {})),
        toolkit::text(settings.status_text)
            .size(14)
            .width(fill)
            .align_x(toolkit::Alignment::Center)
            .color(status_color))
                    .spacing(8);

    // The spacers add to the column's own spacing of 20: between directories and appearance the
    // gap is 20 + 10 + 20 = 50, and before Save it is 20 + 15 + 20 = 55.
    auto content = toolkit::column(std::move(directories), toolkit::space(fill, 10),
        std::move(appearance), toolkit::space(fill, 10), std::move(preferences),
        toolkit::space(fill, 15), std::move(save))
                       .width(fill)
                       .spacing(20)
                       .padding({ 0, 32, 0, 0 });
    // The scrollable sits inside the padded container, so the outer padding stays in place while
    // the content scrolls.
    return toolkit::container(toolkit::scrollable(std::move(content)))
        .width(fill)
        .height(fill)
        .padding({ 24, 8, 24, 24 });
}

}
