// The per-user folder that holds every file the program writes for itself.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {
inline constexpr std::string_view product_folder_name = "Tarnwick";

// The path of `file_name` in the product's folder under the XDG data home ($XDG_DATA_HOME, else
// ~/.local/share). The folder is created (owner-only) when missing, on every call; a failure to
// create it is left to the caller's own file operation to report. When neither variable names
// an absolute folder, the file lies in the working directory ("./file_name"). Never fails.
std::filesystem::path app_data_path(std::string_view file_name);
}
