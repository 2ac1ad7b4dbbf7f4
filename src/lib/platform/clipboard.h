// The system's text clipboard, through SDL. SDL's video subsystem must be initialised
// (SDL_Init(SDL_INIT_VIDEO)) before either call, and both belong on the main thread.
#pragma once

#include <string>
#include <string_view>
#include "base/result.h"

namespace platform {
Result<void> set_clipboard_text(std::string_view text);

// An empty text when the clipboard holds no text.
std::string clipboard_text();
}
