#include "platform/dialogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include "platform/child_process.h"

namespace platform {
namespace {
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

std::vector<std::string> zenity_arguments(const FileDialog& dialog)
{
    std::vector<std::string> arguments { "--file-selection" };
    if (dialog.kind == DialogKind::SaveFile) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
        if (!dialog.default_name.empty())
            arguments.push_back("--filename=" + dialog.default_name);
    }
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

std::optional<std::filesystem::path> ZenityDialogs::show(const FileDialog& dialog)
{
    // Without a display zenity fails with the status of a cancel, so it is not started at all.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
        std::fprintf(stderr, "No file dialog: there is no display to show it on\n");
        return std::nullopt;
    }
    auto run = run_program(m_program, zenity_arguments(dialog));
    if (!run) {
        std::fprintf(stderr, "No file dialog: %s could not be started (%s)\n", m_program.c_str(),
            run.error().message.c_str());
        return std::nullopt;
    }
    // zenity answers 1 when the user cancels; anything else but 0 is its own failure.
    if (run->exit_code == 1)
        return std::nullopt;
    if (run->exit_code != 0) {
        std::fprintf(
            stderr, "No file dialog: %s ended with status %d\n", m_program.c_str(), run->exit_code);
        return std::nullopt;
    }
    std::string chosen = std::move(run->output);
    if (!chosen.empty() && chosen.back() == '\n')
        chosen.pop_back();
    if (chosen.empty())
        return std::nullopt;
    return std::filesystem::path(chosen);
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
    replaced_backend.store(backend);
}
}
