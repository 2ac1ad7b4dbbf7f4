// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include "base/result.h"

namespace base {
Result<std::string> read_whole_file(const std::filesystem::path& path);

enum class FileMode { Normal, OwnerOnly };

// Writes a temporary file beside `path` and renames it over `path`, so that a reader never
// sees half a file and a failed write leaves the old file as it was. Writers of one path are
// serialised within the process.
Result<void> write_file_atomically(
    const std::filesystem::path& path, std::string_view bytes, FileMode mode = FileMode::Normal);
}
