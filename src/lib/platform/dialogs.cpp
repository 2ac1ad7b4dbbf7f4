/*
 * Runs zenity as a child process and turns its exit status and output into an answer: a path, none
 * for a cancel, or an error. A request goes through dialogs() to the current backend's show, which
 * picks a start folder, builds the argument vector and waits for the process to end. The last used
 * folder is kept per ZenityDialogs under its mutex, while the replacement backend is one atomic
 * pointer for the whole process.
 */
#include "platform/dialogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include "platform/child_process.h"

namespace platform {
namespace {
    // The name "Games | all" with the extensions "pgn" and "txt" gives "--file-filter=Games / all
    // | *.pgn *.txt".
    std::string filter_argument(const FileFilter& filter)
    {
        // zenity reads "NAME | PATTERN PATTERN"; a "|" in the name would start the patterns.
        std::string name = filter.name;
        for (char& c : name) {
            if (c == '|')
                c = '/';
        }
        std::string patterns;
        for (const auto& extension : filter.extensions) {
            if (!patterns.empty())
                patterns += ' ';
            patterns += "*." + extension;
        }
        return fmt::format("--file-filter={} | {}", name, patterns);
    }

    std::atomic<DialogBackend*> replaced_backend = nullptr;
}

std::vector<std::string> zenity_arguments(
    const FileDialog& dialog, const std::filesystem::path& folder)
{
    std::vector<std::string> arguments { "--file-selection" };
    if (dialog.kind == DialogKind::SaveFile) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    // zenity opens the folder of --filename; a trailing slash names the folder itself.
    std::string start = folder.empty() ? std::string() : (folder / "").string();
    // Only a save dialog adds a file name: the folder /data/games and the name a.pgn give
    // --filename=/data/games/a.pgn. An open dialog without a folder leaves the text empty, and the
    // option is then left out.
    if (dialog.kind == DialogKind::SaveFile)
        start += dialog.default_name;
    if (!start.empty())
        arguments.push_back("--filename=" + start);
    if (!dialog.title.empty())
        arguments.push_back("--title=" + dialog.title);
    for (const auto& filter : dialog.filters)
        arguments.push_back(filter_argument(filter));
    return arguments;
}

ZenityDialogs::ZenityDialogs(std::string program)
    : m_program(std::move(program))
{
}

namespace {
    DialogAnswer no_dialog(std::string reason)
    {
        std::fprintf(stderr, "No file dialog: %s\n", reason.c_str());
        return fail("No file dialog: " + reason);
    }

    std::filesystem::path home_folder()
    {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0' || !std::filesystem::path(home).is_absolute())
            return {};
        return home;
    }
}

DialogAnswer ZenityDialogs::show(const FileDialog& dialog)
{
    // Without a display zenity fails with the status of a cancel, so it is not started at all.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
        return no_dialog("there is no display to show it on");
    std::filesystem::path folder;
    {
        // The lock covers just the copy here and the update at the end, so a dialog that stays
        // open does not hold up one on another thread.
        std::lock_guard lock(m_mutex);
        folder = m_last_folder;
    }
    // The remembered folder may have been deleted since the last dialog. The overload with an
    // error code then yields false instead of throwing, and the home folder takes over.
    std::error_code ignored;
    if (folder.empty() || !std::filesystem::is_directory(folder, ignored))
        folder = home_folder();
    auto run = run_program(m_program, zenity_arguments(dialog, folder));
    if (!run)
        return no_dialog(
            fmt::format("{} could not be started ({})", m_program, run.error().message));
    // zenity answers 1 when the user cancels; anything else but 0 is its own failure.
    if (run->exit_code == 1)
        return std::nullopt;
    if (run->exit_code != 0)
        return no_dialog(fmt::format("{} ended with status {}", m_program, run->exit_code));
    std::string chosen = std::move(run->output);
    // zenity ends the path with a newline, which would otherwise become part of the file name.
    if (!chosen.empty() && chosen.back() == '\n')
        chosen.pop_back();
    if (chosen.empty())
        return std::nullopt;
    std::filesystem::path path(chosen);
    if (path.is_absolute()) {
        std::lock_guard lock(m_mutex);
        m_last_folder = path.parent_path();
    }
    return path;
}

DialogBackend& dialogs()
{
    if (DialogBackend* backend = replaced_backend.load())
        return *backend;
    static ZenityDialogs zenity;
    return zenity;
}

void set_dialogs(DialogBackend* backend)
{
    // Only the pointer is kept, so the caller owns the backend and must keep it alive until it is
    // replaced and no dialog is running on it.
    replaced_backend.store(backend);
}
}
