// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include "base/result.h"

namespace base {
Result<std::string> read_whole_file(const std::filesystem::path& path);

// The error message of a file that does not exist; any other failure means the file is there
// but could not be read.
inline constexpr std::string_view missing_file_message = "the file does not exist";
bool is_missing_file(const Error&);

// Reads a regular file whole. A path that is not a regular file (a FIFO, a device, a folder)
// fails at once rather than blocking or reading without end, and so does a file of more than
// `limit` bytes; the error says which.
Result<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit);

enum class FileMode { Normal, OwnerOnly };

// Writes a temporary file beside `path` and renames it over `path`, so that a reader never
// sees half a file and a failed write leaves the old file as it was. Writers of one path are
// serialised within the process.
Result<void> write_file_atomically(
    const std::filesystem::path& path, std::string_view bytes, FileMode mode = FileMode::Normal);
}
