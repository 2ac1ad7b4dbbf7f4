/*
 * Moves text between C++ strings and the SDL clipboard; only a failed write is reported as an
 * error.
 */
#include "platform/clipboard.h"

#include <SDL.h>

namespace platform {
Result<void> set_clipboard_text(std::string_view text)
{
    std::string copy(text); // SDL wants a terminated string
    if (SDL_SetClipboardText(copy.c_str()) != 0)
        return fail(SDL_GetError(), "clipboard");
    return {};
}

std::string clipboard_text()
{
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return {};
    // SDL allocated the text, so it is copied before SDL_free().
    std::string copy(text);
    SDL_free(text);
    return copy;
}
}
