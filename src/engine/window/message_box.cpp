/*
 * Judges from the environment whether a desktop is there to show a box on, and shows an SDL error
 * box. Neither function calls the other, so show_error_box() does not check for a display first.
 */
#include "engine/window/message_box.h"

#include <SDL.h>

#include <cstdlib>

namespace kb {

bool display_for_message_box() {
#ifdef __EMSCRIPTEN__
    return false;  // the page tells its own story
#else
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        const std::string name = driver;
        if (name == "offscreen" || name == "dummy" || name == "evdev") {
            return false;
        }
    }
    // A variable set to nothing counts as unset.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

bool show_error_box(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) ==
           0;
}

}  // namespace kb
