// The current-puzzle tab's handlers and its puzzle exports (export_handlers.cpp): the save dialog
// that asks where an export goes, and the exports run when its answer arrives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include "app/task.h"
#include "platform/dialogs.h"

namespace app {

Task on(AppState&, const Message::PuzzleTab&);
Task on(AppState&, const Message::PdfExportFileChosen&);
Task on(AppState&, const Message::PgnExportFileChosen&);

// A save dialog with one file type named by the extension, proposing "puzzles.<extension>".
platform::FileDialog export_file_dialog(std::string extension);

// The dialog tasks of the tab's export buttons: PdfExportFileChosen and PgnExportFileChosen.
Task pick_pdf_export_file();
Task pick_pgn_export_file();

// The page-count box's text as a signed 32-bit decimal number; 50 when it does not read.
std::int32_t pdf_page_count(std::string_view text);

}
