// The current-puzzle tab's buttons, and the answers of its export dialogs: the loaded puzzles
// written as a PDF sheet or as PGN.
#include "app/export_handlers.h"

#include <charconv>
#include <fmt/format.h>
#include "app/tasks.h"
#include "model/state.h"
#include "platform/clipboard.h"
#include "platform/launcher.h"
#include "puzzles/export.h"

namespace app {
namespace {
    constexpr std::int32_t default_pdf_pages = 50;

    // A failed export says why in the status line; puzzles that were left out are named on
    // standard error and counted there, so the user never takes a short file for a whole one.
    void report_export(AppState& state, const Result<puzzles::ExportReport>& report)
    {
        if (!report) {
            state.status = report.error().message;
            return;
        }
        if (report->skipped.empty())
            return;
        for (const std::string& id : report->skipped)
            fmt::print(
                stderr, "Export left out puzzle {}: its position or moves do not read\n", id);
        state.status = fmt::format(
            "{} puzzles could not be read and were left out of the export", report->skipped.size());
    }
}

platform::FileDialog export_file_dialog(std::string extension)
{
    std::string name = "puzzles." + extension;
    return { platform::DialogKind::SaveFile, {}, { { extension, { extension } } }, name };
}

namespace {
    // The dialog's answer with the reason when none could be shown, so that the export says
    // it did not happen rather than passing for a cancel.
    template <typename Chosen> Task export_dialog_task(std::string extension)
    {
        return Task::perform([extension = std::move(
                                  extension)] { return ask_dialog(export_file_dialog(extension)); },
            [](Result<ChosenPath> answer) -> Message {
                if (!answer)
                    return Chosen { std::nullopt, answer.error().message };
                return Chosen { std::move(*answer), {} };
            });
    }

    // True when the export goes ahead; a dialog that could not be shown is reported.
    bool export_chosen(AppState& state, const ChosenPath& path, const std::string& failure)
    {
        if (!path && !failure.empty())
            state.status = "Export failed: " + failure;
        return path.has_value();
    }
}

Task pick_pdf_export_file()
{
    return export_dialog_task<Message::PdfExportFileChosen>("pdf");
}

Task pick_pgn_export_file()
{
    return export_dialog_task<Message::PgnExportFileChosen>("pgn");
}

Task on(AppState& state, const Message::PuzzleTab& message)
{
    using P = PuzzleTabMessage;
    return std::visit(
        [&state](const auto& m) -> Task {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, P::Copy>) {
                (void)platform::set_clipboard_text(m.text);
            } else if constexpr (std::is_same_v<M, P::OpenLink>) {
                // Only web links open; anything else is refused by the launcher.
                (void)platform::open_url(m.text);
            } else if constexpr (std::is_same_v<M, P::TakeScreenshot>) {
                // Before the window's identity has arrived there is no window to take.
                if (state.window_id)
                    return take_screenshot();
            } else if constexpr (std::is_same_v<M, P::ExportPdf>) {
                return pick_pdf_export_file();
            } else if constexpr (std::is_same_v<M, P::ExportPgn>) {
                return pick_pgn_export_file();
            }
            // Typed text is dropped, so the boxes keep showing the puzzle's own texts.
            return Task::none();
        },
        message.message.kind);
}

std::int32_t pdf_page_count(std::string_view text)
{
    // A leading plus sign reads as well as a minus sign; nothing else may surround the digits.
    if (text.starts_with('+') && !text.substr(1).starts_with('-'))
        text.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size() || text.empty())
        return default_pdf_pages;
    return value;
}

Task on(AppState& state, const Message::PdfExportFileChosen& message)
{
    if (!export_chosen(state, message.path, message.dialog_failure))
        return Task::none();
    std::int32_t pages = pdf_page_count(state.settings_tab.pdf_pages_text);
    report_export(state, puzzles::export_pdf(state.puzzles, pages, state.lang, *message.path));
    return Task::none();
}

Task on(AppState& state, const Message::PgnExportFileChosen& message)
{
    if (!export_chosen(state, message.path, message.dialog_failure))
        return Task::none();
    report_export(state, puzzles::export_pgn(state.puzzles, *message.path));
    return Task::none();
}

}
