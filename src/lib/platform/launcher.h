// Opening web links in the user's default browser.
#pragma once

#include <string>
#include <string_view>
#include "base/result.h"

namespace platform {
enum class LauncherWait {
    No, // return once the launcher runs; its exit is collected in the background
    UntilExit, // wait, and report a non-zero exit status as an error
};

struct LauncherOptions {
    std::string program = "xdg-open";
    LauncherWait wait = LauncherWait::No;
};

// Only http:// and https:// links with a host are opened; anything else (file:, javascript:,
// a bare path, an option-like text, a link with control characters or blanks) is refused with
// an error and nothing runs. The link reaches the launcher as one argument, never through a
// shell.
Result<void> open_url(std::string_view url, const LauncherOptions& options = {});
}
