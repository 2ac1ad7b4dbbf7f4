#include "platform/app_data.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace platform {
namespace {
    // The XDG rules ignore a relative value, as if the variable were unset.
    std::optional<std::filesystem::path> absolute_from_environment(const char* name)
    {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            return std::nullopt;
        std::filesystem::path path(value);
        if (!path.is_absolute())
            return std::nullopt;
        return path;
    }

    std::optional<std::filesystem::path> data_home()
    {
        if (auto data_home = absolute_from_environment("XDG_DATA_HOME"))
            return data_home;
        if (auto home = absolute_from_environment("HOME"))
            return *home / ".local" / "share";
        return std::nullopt;
    }
}

std::filesystem::path app_data_path(std::string_view file_name)
{
    auto base = data_home();
    if (!base)
        return std::filesystem::path(".") / file_name;
    std::filesystem::path folder = *base / product_folder_name;
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        // The folder holds the settings with the API token; others need not list it.
        if (std::filesystem::create_directories(folder, error))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                std::filesystem::perm_options::replace, error);
    }
    return folder / file_name;
}
}
