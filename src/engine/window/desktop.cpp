/*
 * Wraps SDL's URL and clipboard calls, turning its zero-for-success codes into bools and copying
 * pasted text out before SDL's buffer is freed.
 */
#include "engine/window/desktop.h"

#include <SDL.h>

namespace kb {

bool open_url_on_desktop(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

bool copy_to_clipboard(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string paste_from_clipboard() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    std::string out = text;
    SDL_free(text);
    return out;
}

}  // namespace kb
