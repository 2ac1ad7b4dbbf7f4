// The check for a newer version on the maker's server, once at start.
#pragma once

#include "app/handlers.h"

namespace app {
// Delivers VersionChecked with the server's answer, or none when the request or its reading
// failed.
Task check_version();
}
