// Open and save dialogs for files. The desktop's own dialog is shown by zenity; tests put a
// RecordingDialogs (platform/recording_dialogs.h) in its place.
//
// A dialog blocks its caller until the user closes it, so callers run it on a worker thread
// unless they mean to wait.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "base/result.h"

namespace platform {
struct FileFilter {
    std::string name; // shown in the dialog's file-type list, e.g. "PGN Database"
    std::vector<std::string> extensions; // without the dot: "pgn"
    bool operator==(const FileFilter&) const = default;
};

enum class DialogKind { OpenFile, SaveFile };

struct FileDialog {
    DialogKind kind = DialogKind::OpenFile;
    std::string title; // empty: the dialog program's own
    std::vector<FileFilter> filters; // empty: every file
    std::string default_name; // save dialogs: the proposed file name
    bool operator==(const FileDialog&) const = default;
};

// The chosen file; none when the user cancelled; an error, saying why, when no dialog could be
// shown at all.
using DialogAnswer = Result<std::optional<std::filesystem::path>>;

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual DialogAnswer show(const FileDialog& dialog) = 0;
};

// Runs zenity with an argument vector. When the program cannot be started or fails (no
// display), the answer is an error and one line on standard error says why. Each dialog
// starts in the folder of the last file chosen through it, the first one in the user's home.
class ZenityDialogs : public DialogBackend {
public:
    explicit ZenityDialogs(std::string program = "zenity");
    DialogAnswer show(const FileDialog& dialog) override;

private:
    std::string m_program;
    std::mutex m_mutex;
    std::filesystem::path m_last_folder;
};

// The arguments ZenityDialogs passes for `dialog`, starting in `folder` unless it is empty.
std::vector<std::string> zenity_arguments(
    const FileDialog& dialog, const std::filesystem::path& folder = {});

// The process-wide backend, a ZenityDialogs unless a test replaced it; `nullptr` restores it.
DialogBackend& dialogs();
void set_dialogs(DialogBackend* backend);

inline DialogAnswer show_file_dialog(const FileDialog& dialog)
{
    return dialogs().show(dialog);
}
}
