/*
 * Checks how file dialogs become zenity command lines and how zenity's output and exit status
 * become an answer. The ZenityDialogs tests run small shell scripts in zenity's place, which
 * record their arguments or end with a chosen status, so no window opens. An answer has two
 * layers: an error when no dialog could be shown, and otherwise an optional path that is empty
 * after a cancel. The last test swaps the system backend for one that replays queued answers.
 */
#include "platform/dialogs.h"

#include <sstream>
#include <gtest/gtest.h>
#include "platform/recording_dialogs.h"
#include "platform/scratch.h"

namespace {
// Each part must end in NUL, as the recording script writes them; text after the last NUL is
// dropped. An empty argument is kept as an empty part.
std::vector<std::string> split_nul(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    return parts;
}
}

TEST(Dialogs, BuildsZenityArgumentsForEachKind)
{
    struct Case {
        platform::FileDialog dialog;
        std::vector<std::string> arguments;
    };
    // An empty title, name or filter list leaves its argument out. The bar separates a filter's
    // name from its patterns, so the one inside "Opening | Book" is turned into a slash.
    const Case cases[] = {
        { { platform::DialogKind::SaveFile, "", { { "pgn", { "pgn" } } }, "game.pgn" },
            { "--file-selection", "--save", "--confirm-overwrite", "--filename=game.pgn",
                "--file-filter=pgn | *.pgn" } },
        { { platform::DialogKind::OpenFile, "Select PGN file to append game",
              { { "pgn", { "pgn" } } }, "" },
            { "--file-selection", "--title=Select PGN file to append game",
                "--file-filter=pgn | *.pgn" } },
        { { platform::DialogKind::SaveFile, "", { { "jpg", { "jpg", "jpeg" } } }, "" },
            { "--file-selection", "--save", "--confirm-overwrite",
                "--file-filter=jpg | *.jpg *.jpeg" } },
        { { platform::DialogKind::OpenFile, "", { { "Opening | Book", { "bin", "pgn" } } }, "" },
            { "--file-selection", "--file-filter=Opening / Book | *.bin *.pgn" } },
        { { platform::DialogKind::OpenFile, "", {}, "" }, { "--file-selection" } },
    };
    for (const auto& [dialog, arguments] : cases) {
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(platform::zenity_arguments(dialog), arguments);
    }
    // A start folder: a save proposes its name there, an open shows the folder itself.
    EXPECT_EQ(
        platform::zenity_arguments(cases[0].dialog, "/home/me")[3], "--filename=/home/me/game.pgn");
    // The slash at the end marks the path as a folder to show, not as a file to select in its
    // parent.
    EXPECT_EQ(platform::zenity_arguments(cases[4].dialog, "/home/me"),
        (std::vector<std::string> { "--file-selection", "--filename=/home/me/" }));
}

class ZenityDialogsTest : public ::testing::Test {
protected:
    ScratchFolder m_scratch;
    // Just has to be set: the scripts do not connect to a display. WAYLAND_DISPLAY is unset so
    // that DISPLAY alone decides whether there is one.
    ScopedEnv m_display { "DISPLAY", ":7" };
    ScopedEnv m_wayland { "WAYLAND_DISPLAY", std::nullopt };
    // Must stay above m_home_env, which reads its path; members are initialised in the order of
    // declaration.
    ScratchFolder m_home;
    ScopedEnv m_home_env { "HOME", m_home.path().string() };
    // The title holds shell syntax, so an argument that went through a shell would not arrive
    // unchanged.
    platform::FileDialog m_dialog { platform::DialogKind::SaveFile, "Save $(game)",
        { { "pgn", { "pgn" } } }, "game.pgn" };

    std::string zenity(const std::string& body) const
    {
        // A new number for each call keeps several scripts of one test apart: zenity-1, zenity-2
        // and so on.
        return m_scratch.script("zenity-" + std::to_string(++m_scripts), body).string();
    }
    mutable int m_scripts = 0;
};

TEST_F(ZenityDialogsTest, AnswersTheChosenPath)
{
    auto record = m_scratch.path() / "arguments";
    platform::ZenityDialogs dialogs(zenity("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
        + record.string() + "'\necho '/home/me/My Games/game 1.pgn'\n"));
    EXPECT_EQ(
        dialogs.show(m_dialog).value(), std::filesystem::path("/home/me/My Games/game 1.pgn"));
    // Arguments are recorded with NUL ends, which keeps one with spaces, like the title, in one
    // piece.
    EXPECT_EQ(split_nul(read_file(record)), platform::zenity_arguments(m_dialog, m_home.path()));
}

TEST_F(ZenityDialogsTest, StartsInTheHomeThenInTheLastChosenFolder)
{
    // Not in the working directory, which is the program's own data folder.
    auto record = m_scratch.path() / "arguments";
    auto chosen = m_scratch.path() / "My Games";
    // The folder has to exist to be used as the next start; the chosen file itself is not created.
    std::filesystem::create_directories(chosen);
    // Appends with >>, so that one record holds the arguments of the three runs in order.
    platform::ZenityDialogs dialogs(zenity("printf '%s\\n' \"$@\" >> '" + record.string()
        + "'\necho '" + (chosen / "game 1.pgn").string() + "'\n"));
    platform::FileDialog open { platform::DialogKind::OpenFile, "", {}, "" };
    ASSERT_TRUE(dialogs.show(m_dialog));
    ASSERT_TRUE(dialogs.show(open));
    std::filesystem::remove_all(chosen); // gone since: back to the home
    ASSERT_TRUE(dialogs.show(open));
    std::vector<std::string> starts;
    std::istringstream lines(read_file(record));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("--filename="))
            starts.push_back(line);
    // The first start is the home with the proposed name, the second the folder of the first
    // answer, and the third the home again.
    EXPECT_EQ(starts,
        (std::vector<std::string> { "--filename=" + (m_home.path() / "game.pgn").string(),
            "--filename=" + chosen.string() + "/", "--filename=" + m_home.path().string() + "/" }));
}

TEST_F(ZenityDialogsTest, CancelledWhenTheUserCancels)
{
    // Status 1 is what zenity returns for a cancel. It is no error, so nothing may be printed.
    platform::ZenityDialogs dialogs(zenity("exit 1\n"));
    testing::internal::CaptureStderr();
    auto answer = dialogs.show(m_dialog);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ZenityDialogsTest, FailsWithOneLineWhenNoDialogCanBeShown)
{
    struct Case {
        const char* what;
        std::string program;
        std::optional<std::string> display;
    };
    // The failing program prints a path before it exits with 255, so the status must outweigh the
    // output. The script of the last case would succeed, so the missing display has to be noticed
    // without its help.
    const Case cases[] = {
        { "missing program", (m_scratch.path() / "no-zenity").string(), ":7" },
        { "program fails", zenity("echo /tmp/x\nexit 255\n"), ":7" },
        { "no display", zenity("echo /tmp/x\n"), std::nullopt },
    };
    for (const auto& [what, program, display] : cases) {
        SCOPED_TRACE(what);
        // Replaces the fixture's DISPLAY for one round and puts it back at the end of the round.
        ScopedEnv x11("DISPLAY", display);
        platform::ZenityDialogs dialogs(program);
        testing::internal::CaptureStderr();
        auto answer = dialogs.show(m_dialog);
        auto text = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(answer); // not taken for a cancel: the caller can say why
        EXPECT_EQ(answer.error().message + "\n", text);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_TRUE(text.starts_with("No file dialog: ")) << text;
    }
}

TEST(Dialogs, TestBackendRecordsDialogsAndReplacesTheSystemOne)
{
    platform::RecordingDialogs recording;
    recording.queue_answer("/tmp/puzzles.pdf");
    platform::set_dialogs(&recording);
    platform::FileDialog dialog { platform::DialogKind::SaveFile, "", { { "pdf", { "pdf" } } },
        "puzzles.pdf" };
    EXPECT_EQ(
        platform::show_file_dialog(dialog).value(), std::filesystem::path("/tmp/puzzles.pdf"));
    recording.queue_failure("No file dialog: none here");
    EXPECT_EQ(platform::show_file_dialog(dialog).error().message, "No file dialog: none here");
    // With the queue empty, the recording backend answers as if the user had cancelled.
    EXPECT_EQ(platform::show_file_dialog(dialog).value(), std::nullopt);
    // The backend was set by pointer, so it must be taken out before the local object ends.
    platform::set_dialogs(nullptr);
    EXPECT_EQ(recording.shown(), (std::vector<platform::FileDialog> { dialog, dialog, dialog }));
    EXPECT_NE(&platform::dialogs(), &recording);
}
