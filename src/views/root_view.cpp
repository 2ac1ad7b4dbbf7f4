/*
 * Chooses and builds the window's screen from the state. root_view tests its conditions in a fixed
 * order, so an offered update hides the other screens and the puzzle database is considered last.
 * main_screen joins the responsive side panel with the control centre, for which puzzle_navigation
 * works out what is available. The pages only read the state; presses and typing leave as
 * messages, and a screen changes when a later build sees a changed state.
 */
#include "views/root_view.h"

#include <fmt/format.h>
#include "lang/lang.h"
#include "model/version.h"
#include "puzzles/favourites.h"
#include "views/screens.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using app::PlayerReportMessage;
    using toolkit::Element;
    using toolkit::fill;

    Message wrap(PlayerReportMessage message)
    {
        // The report's messages travel inside the application's Message, the type that the
        // elements carry.
        return Message { Message::PlayerReport { std::move(message) } };
    }

    // Orange while the games download, red for a failure, green otherwise.
    toolkit::Color status_colour(const games::PlayerReportState& report)
    {
        // Analysing is tested first, so a failure flag that is still set does not turn a running
        // download red.
        if (report.analysing)
            return toolkit::Color::rgb(0.8f, 0.4f, 0.0f);
        if (report.status_failed)
            return toolkit::Color::rgb(0.75f, 0.1f, 0.1f);
        return toolkit::Color::rgb(0.1f, 0.6f, 0.1f);
    }
}

PuzzleNavigation puzzle_navigation(const app::AppState& state)
{
    PuzzleNavigation nav;
    if (!state.puzzles.empty()) {
        // Of 3 puzzles, index 0 has only a next one, index 1 has both neighbours and index 2 only
        // a previous one.
        nav.has_previous = state.puzzle_index != 0;
        nav.has_next = state.puzzle_index + 1 < state.puzzles.size();
        // An index past the end has no puzzle to ask about, so is_favourite keeps its default of
        // false and the database is not queried.
        if (state.puzzle_index < state.puzzles.size())
            nav.is_favourite = puzzles::is_favorite(state.puzzles[state.puzzle_index].puzzle_id);
    }
    // Restoring is offered only while a backup exists and its moves differ from the current ones.
    // The existence test has to come first, as the comparison dereferences the backup.
    nav.restore_available = state.main_game_backup
        && state.main_game_backup->english_san_moves != state.english_san_moves;
    return nav;
}

Element<Message> update_page(const app::VersionInfo& info, bool forced)
{
    Element<Message> card = toolkit::column(
        toolkit::text("\U0001F680 Update Available!").bold().size(24),
        toolkit::text(fmt::format("Version {} is now available for download.", info.latest_version))
            .size(16)
            .color(toolkit::Color::rgb(0.4f, 0.4f, 0.4f)),
        toolkit::space(0, 10),
        toolkit::button(toolkit::text("Download Update Now").size(16).center_x())
            .width(200)
            .padding({ 10, 25 })
            .style(update_button_style)
            .on_press(Message { Message::OpenUrl { info.download_url } }));
    // A forced update gets no second button, so its card offers the download alone.
    if (!forced) {
        // An update the server does not insist on can wait: answering with the running version
        // clears the offer.
        card.adopt(toolkit::button(toolkit::text("Later").size(14))
                       .style(panel_button_style)
                       .on_press(Message { Message::VersionChecked {
                           app::VersionInfo { std::string(app::program_version), false, "" } } }));
    }
    return toolkit::container(toolkit::container(std::move(card).padding(25).spacing(15).align_x(
                                                     toolkit::Alignment::Center))
                                  .width(400)
                                  .style(update_card_style))
        .width(fill)
        .height(fill)
        .center()
        .style(update_backdrop_style);
}

Element<Message> dashboard_view(const app::AppState& state)
{
    const games::PlayerReportState& r = state.player_report;
    Element<Message> header
        = toolkit::row(toolkit::text("\U0001F4CA Master Chess Analytics Dashboard")
                           .bold()
                           .size(28)
                           .color(toolkit::Color::rgb(0.1f, 0.4f, 0.8f)),
            toolkit::horizontal_space(),
            toolkit::button(toolkit::text("\u274C Close Dashboard").bold().size(15))
                .padding({ 10, 20 })
                .style(close_dashboard_button_style)
                .on_press(wrap(PlayerReportMessage::CloseDashboard {})))
              .width(fill)
              .align_y(toolkit::Alignment::Center);

    // The box shows the value held in the state, so typed text becomes visible once the message
    // from make has been handled and the page built again. Both boxes have portion 1 and so share
    // the row's width equally.
    auto id_box
        = [](const char* label, const char* placeholder, const std::string& value, auto make) {
              return toolkit::column(toolkit::text(label).size(14),
                  toolkit::text_input(placeholder, value).padding(10).on_input(make))
                  .spacing(5)
                  .width(toolkit::fill_portion(1));
          };
    Element<Message> ids = toolkit::row(
        id_box("Lichess ID:", "Enter Lichess ID", r.lichess_id,
            [](std::string text) {
                return wrap(PlayerReportMessage::LichessIdChanged { std::move(text) });
            }),
        id_box("Chess.com ID:", "Enter Chess.com ID", r.chesscom_id,
            [](std::string text) {
                return wrap(PlayerReportMessage::ChessComIdChanged { std::move(text) });
            }))
                               .width(fill)
                               .spacing(20);

    Element<Message> buttons
        = toolkit::row(toolkit::button(toolkit::text("\U0001F4BE Save IDs").size(14))
                           .padding({ 10, 20 })
                           .on_press(wrap(PlayerReportMessage::SaveIds {})));
    // While a report is being made, the button keeps its place with another label and no press
    // message, so a second run cannot be started from here. The explicit Element<Message> gives
    // this message-less button the type that the row takes.
    if (r.analysing)
        buttons.adopt(
            Element<Message>(toolkit::button(toolkit::text("\u23F3 Analyzing Data...").size(14))
                                 .padding({ 10, 20 })));
    else
        buttons.adopt(toolkit::button(toolkit::text("\U0001F680 Generate Master Report").size(14))
                          .padding({ 10, 20 })
                          .style(generate_report_button_style)
                          .on_press(wrap(PlayerReportMessage::GenerateReport {})));

    Element<Message> card = toolkit::container(
        toolkit::column(std::move(ids), std::move(buttons).spacing(15)).spacing(15))
                                .width(fill)
                                .padding(25)
                                .style(report_card_style);

    // The two reports are independent of each other, so the page shows none, one or both, Lichess
    // first. They are plain widgets without messages; the column made of them is converted to
    // Element<Message> below to join the page.
    std::vector<toolkit::Widget> reports;
    if (r.lichess_report)
        reports.push_back(player_report_view(*r.lichess_report));
    if (r.chesscom_report)
        reports.push_back(player_report_view(*r.chesscom_report));

    Element<Message> content = toolkit::column(std::move(header), std::move(card),
        toolkit::text(r.status).size(16).color(status_colour(r)),
        Element<Message>(toolkit::column(std::move(reports)).width(fill).spacing(30)))
                                   .spacing(20);
    return toolkit::container(
        toolkit::scrollable(
            toolkit::container(std::move(content)).width(fill).padding(40).max_width(1400))
            .width(fill)
            .height(fill))
        .width(fill)
        .height(fill)
        .align_x(toolkit::Alignment::Center)
        .style(report_background_style);
}

Element<Message> database_missing_page(const app::AppState& state)
{
    auto line = [](std::string text) {
        return toolkit::text(std::move(text)).width(fill).align_x(toolkit::Alignment::Center);
    };
    Element<Message> page = toolkit::column(
        toolkit::container(line(app::translate(state.lang, "db_not_found")).size(30)).width(fill),
        line(app::translate(state.lang, "do_you_wanna_download")),
        line(app::translate(state.lang, "download_size_info")));
    if (!state.downloading) {
        // After a failed download the button is offered again, with the reason below it.
        page.adopt(toolkit::container(
            toolkit::button(toolkit::text(app::translate(state.lang, "download_btn")))
                .on_press(Message { Message::DownloadDatabase {} }))
                       .width(fill)
                       .center_x()
                       .padding(20));
        if (!state.download_status.empty())
            page.adopt(line(state.download_status).size(20));
    } else {
        // During a download the button is only a label without a message, so the download cannot
        // be requested again from this page. Unlike above, the status line is added even when its
        // text is empty.
        page.adopt(Element<Message>(toolkit::container(
            toolkit::button(toolkit::text(app::translate(state.lang, "downloading"))))
                                        .width(fill)
                                        .center_x()
                                        .padding(20)));
        page.adopt(line(state.download_status).size(20));
    }
    return toolkit::container(std::move(page)).width(fill).height(fill).padding(1).center();
}

Element<Message> main_screen(const app::AppState& state)
{
    // The panel is built inside the callback because its layout needs the size that responsive
    // hands over. The lambda holds a reference to state, so the state must outlive the element
    // returned here.
    Element<Message> area = toolkit::container(
        toolkit::responsive([&state](toolkit::Size size) { return side_panel_view(state, size); })
            .width(fill)
            .height(fill))
                                .padding(1);
    // The control centre comes second in the stack so that it floats over the area. Its navigation
    // flags are worked out afresh on each build, which can include a favourites query.
    return toolkit::stack(std::move(area), control_center_view(state, puzzle_navigation(state)));
}

Element<Message> root_view(const app::AppState& state)
{
    // The order of these tests is the priority: with an update offered while the dashboard is
    // open, the update page is shown, and the dashboard returns once update_info is empty. Setup
    // and dashboard are tested before db_present, so they open without the puzzle database too.
    if (state.update_info)
        return update_page(*state.update_info, state.update_info->force_update);
    if (state.setup_open)
        return setup_page_view(state);
    if (state.report_open)
        return dashboard_view(state);
    if (state.db_present)
        return main_screen(state);
    return database_missing_page(state);
}

}
