/*
 * Runs the export handlers without a real dialog or window and checks the messages, the status
 * text and the files that result. An export goes in two steps: a pick task shows a save dialog and
 * yields a message with the chosen path or none, and handling that message writes the file and
 * sets the status. The fixture's recording dialogs hand out queued answers in order and keep what
 * was shown. Some tests feed the second step directly, others run both. The PDF tests change the
 * process's working directory and put it back.
 */
#include "app/export_handlers.h"

#include <filesystem>
#include <limits>
#include <gtest/gtest.h>
#include "app/task_probe.h"
#include "app/update.h"
#include "base/files.h"
#include "model/state.h"
#include "platform/recording_dialogs.h"

using namespace app;

namespace {
// Routes dialog calls to a recorder for one test. The platform is given a bare pointer into the
// fixture, so TearDown clears it before the recorder is destroyed.
struct Dialogs : ::testing::Test {
    platform::RecordingDialogs recording;
    void SetUp() override { platform::set_dialogs(&recording); }
    void TearDown() override { platform::set_dialogs(nullptr); }
};

// Gives a path where no file exists, with its folder made. Removing a leftover first means that a
// file found there later was written by this run.
std::filesystem::path scratch(const std::string& name)
{
    auto path = std::filesystem::path(TNK_BINARY_DIR) / "export_handler_files" / name;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    return path;
}

puzzles::Puzzle puzzle(std::string id, std::string moves)
{
    // The position is the one after 1. e4 with Black to move, so a move list must begin with a
    // Black move, such as e7e5 and then g1f3.
    return { std::move(id), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        std::move(moves), 1500, 75, 90, 10, "short", "https://lichess.org/x", "" };
}
}

TEST_F(Dialogs, ExportButtonsAskForOneFileTypeAndProposeAName)
{
    auto pdf = scratch("chosen.pdf");
    recording.queue_answer(pdf);
    // An empty answer is a cancel. Answers are used in the order queued, so the PDF pick gets the
    // path and the PGN pick gets the cancel.
    recording.queue_answer(std::nullopt);
    auto chosen = app_test::run_single(pick_pdf_export_file());
    auto cancelled = app_test::run_single(pick_pgn_export_file());

    auto shown = recording.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
        (platform::FileDialog {
            platform::DialogKind::SaveFile, {}, { { "pdf", { "pdf" } } }, "puzzles.pdf" }));
    EXPECT_EQ(shown[1],
        (platform::FileDialog {
            platform::DialogKind::SaveFile, {}, { { "pgn", { "pgn" } } }, "puzzles.pgn" }));
    ASSERT_TRUE(chosen);
    auto* pdf_answer = std::get_if<Message::PdfExportFileChosen>(&chosen->kind);
    ASSERT_NE(pdf_answer, nullptr);
    EXPECT_EQ(pdf_answer->path, pdf.string());
    ASSERT_TRUE(cancelled);
    auto* pgn_answer = std::get_if<Message::PgnExportFileChosen>(&cancelled->kind);
    ASSERT_NE(pgn_answer, nullptr);
    // A cancel still produces the message, with an empty path; it is the handler that then does
    // nothing.
    EXPECT_FALSE(pgn_answer->path);
}

TEST(ExportHandlers, PageCountReadsAsASigned32BitNumber)
{
    struct Case {
        std::string text;
        std::int32_t pages;
    };
    // Text that is not wholly a number in range gives 50. One leading sign is accepted, blanks on
    // either side are not, and 2147483648 is one past the largest value, so it also gives 50.
    const Case cases[] = { { "7", 7 }, { "-3", -3 }, { "+4", 4 }, { "0", 0 }, { "", 50 },
        { "abc", 50 }, { " 5", 50 }, { "5 ", 50 }, { "2147483647", 2147483647 },
        { "2147483648", 50 }, { "-2147483648", std::numeric_limits<std::int32_t>::min() },
        { "+-1", 50 }, { "1.5", 50 } };
    for (const Case& c : cases)
        EXPECT_EQ(pdf_page_count(c.text), c.pages) << c.text;
}

TEST(ExportHandlers, CancelledDialogsExportNothing)
{
    AppState state;
    state.puzzles = { puzzle("a", "e7e5 g1f3") };
    // A marker text: a handler that set or cleared the status would be noticed.
    state.status = "before";
    on(state, Message::PgnExportFileChosen { std::nullopt });
    on(state, Message::PdfExportFileChosen { std::nullopt });
    EXPECT_EQ(state.status, "before");
}

TEST(ExportHandlers, PgnExportWritesTheFileAndReportsProblems)
{
    AppState state;
    // In the second puzzle the White king would go from e1 to e8 after e7e5, which is no legal
    // move, so only puzzle "a" can be written and the status counts 1 left out.
    state.puzzles = { puzzle("a", "e7e5 g1f3"), puzzle("broken", "e7e5 e1e8") };
    auto path = scratch("puzzles.pgn");
    on(state, Message::PgnExportFileChosen { path.string() });
    // A file that was not written reads as empty text here, so the check for the site tag fails
    // instead of an empty value being used.
    std::string text = base::read_whole_file(path).value_or("");
    EXPECT_NE(text.find("[Site \"https://lichess.org/training/a\"]"), std::string::npos);
    EXPECT_EQ(text.find("training/broken"), std::string::npos);
    EXPECT_EQ(state.status, "1 puzzles could not be read and were left out of the export");
}

TEST_F(Dialogs, AFailedExportSaysSoAndWhy)
{
    // No dialog program: the export says it did not happen, where a cancel says nothing.
    AppState state;
    state.puzzles = { puzzle("a", "e7e5 g1f3") };
    recording.queue_failure("No file dialog: zenity could not be started (not found)");
    auto answer = app_test::run_single(pick_pgn_export_file());
    ASSERT_TRUE(answer);
    update(state, std::move(*answer));
    EXPECT_EQ(
        state.status, "Export failed: No file dialog: zenity could not be started (not found)");

    // A folder that cannot hold the file, whoever runs the program: its parent is a file.
    auto blocker = scratch("a-file");
    ASSERT_TRUE(base::write_file_atomically(blocker, "x"));
    auto here = std::filesystem::current_path(); // the PDF sheet's font is in the shipped data
    std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    for (const char* extension : { "pgn", "pdf" }) {
        // Cleared on each pass, so the PDF pass cannot succeed on the status the PGN pass left.
        state.status.clear();
        // The path runs through a plain file, as in "a-file/puzzles.pgn", so the system refuses it
        // even to a user with full rights.
        recording.queue_answer(blocker / (std::string("puzzles.") + extension));
        answer = app_test::run_single(
            extension == std::string("pgn") ? pick_pgn_export_file() : pick_pdf_export_file());
        ASSERT_TRUE(answer);
        update(state, std::move(*answer));
        EXPECT_TRUE(state.status.starts_with("Unable to write ")) << state.status;
        EXPECT_TRUE(state.status.ends_with(": Not a directory")) << state.status;
    }
    std::filesystem::current_path(here);
}

TEST(ExportHandlers, PdfExportTakesThePageCountFromTheSettingsTab)
{
    // The program's working directory holds the shipped data: font/ and translations/.
    auto here = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    AppState state;
    // Nine puzzles need a second diagram page, so a limit of one page makes a visible difference.
    for (int i = 0; i < 9; ++i)
        state.puzzles.push_back(puzzle("p" + std::to_string(i), "e7e5 g1f3"));
    state.settings_tab.pdf_pages_text = "1";
    auto one_page = scratch("one-page.pdf");
    on(state, Message::PdfExportFileChosen { one_page.string() });
    // Text that is no number means 50 pages, more than nine puzzles fill, so nothing is cut off.
    state.settings_tab.pdf_pages_text = "not a number";
    auto all = scratch("all.pdf");
    on(state, Message::PdfExportFileChosen { all.string() });
    // Put back before the first assertion that can leave the test, since the working directory
    // belongs to the whole process.
    std::filesystem::current_path(here);

    EXPECT_EQ(state.status, "");
    auto one = base::read_whole_file(one_page);
    auto every = base::read_whole_file(all);
    ASSERT_TRUE(one);
    ASSERT_TRUE(every);
    // One diagram page and a solution page, against two diagram pages and a solution page.
    EXPECT_NE(one->find("/Count 2 "), std::string::npos);
    EXPECT_NE(every->find("/Count 3 "), std::string::npos);
}

TEST_F(Dialogs, PuzzleTabButtonsStartTheirTasks)
{
    AppState state;
    // Wraps a tab message as the program receives it and returns the task it starts. The state is
    // captured by reference, so the window identity set further down is seen by later calls.
    auto tab = [&](auto kind) {
        return on(state, Message::PuzzleTab { PuzzleTabMessage(std::move(kind)) });
    };
    EXPECT_TRUE(tab(PuzzleTabMessage::TextEdited { "typed" }).parts().empty());
    // No window identity yet: no screenshot.
    EXPECT_TRUE(tab(PuzzleTabMessage::TakeScreenshot {}).parts().empty());
    state.window_id = runtime::WindowId {};
    EXPECT_TRUE(app_test::asks_only<runtime::window_action::TakeScreenshot>(
        tab(PuzzleTabMessage::TakeScreenshot {})));

    // No answer is queued for these two dialogs, so only the kind of message and the proposed
    // names are checked, not a path.
    auto pdf = app_test::run_single(tab(PuzzleTabMessage::ExportPdf {}));
    auto pgn = app_test::run_single(tab(PuzzleTabMessage::ExportPgn {}));
    ASSERT_TRUE(pdf);
    ASSERT_TRUE(pgn);
    EXPECT_TRUE(std::holds_alternative<Message::PdfExportFileChosen>(pdf->kind));
    EXPECT_TRUE(std::holds_alternative<Message::PgnExportFileChosen>(pgn->kind));
    auto shown = recording.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].default_name, "puzzles.pdf");
    EXPECT_EQ(shown[1].default_name, "puzzles.pgn");
}
