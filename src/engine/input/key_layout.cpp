/*
 * Translates between a key's position and its name, in both directions. keyboard_layout returns
 * the installed layout, or the SDL one when none is set, and the label functions ask it on each
 * call, so a new layout shows at once. The SDL layout tries the system's key map first and falls
 * back on SDL's position names, which do not depend on the layout.
 */
#include "engine/input/key_layout.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace kb {

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        // The cast matters: std::tolower is undefined for negative values, which bytes above 127
        // are where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool valid_code(Scancode code) {
    return code > kNoScancode && code < SDL_NUM_SCANCODES && code < kScancodeLimit;
}

// The window system's layout. Before a window has opened (headless runs) the system has no
// key map yet, and a key is named by its position, as on a US keyboard.
class SystemLayout : public KeyboardLayout {
  public:
    std::string key_name(Scancode code) const override {
        if (!valid_code(code)) {
            return {};
        }
        const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
        if (key != SDLK_UNKNOWN) {
            const char* name = SDL_GetKeyName(key);
            if (name != nullptr && name[0] != '\0') {
                return name;
            }
        }
        return scancode_name(code);
    }

    Scancode scancode_of(std::string_view name) const override {
        const std::string text(name);
        const SDL_Keycode key = SDL_GetKeyFromName(text.c_str());
        if (key != SDLK_UNKNOWN) {
            // A key can have a known name yet no position on the current layout; the name is then
            // tried as a position's name below.
            const SDL_Scancode code = SDL_GetScancodeFromKey(key);
            if (code != SDL_SCANCODE_UNKNOWN) {
                return static_cast<Scancode>(code);
            }
        }
        return scancode_from_name(name);
    }
};

std::unique_ptr<KeyboardLayout>& installed() {
    static std::unique_ptr<KeyboardLayout> layout;
    return layout;
}

}  // namespace

std::string scancode_name(Scancode code) {
    if (!valid_code(code)) {
        return {};
    }
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
    if (name == nullptr || name[0] == '\0') {
        return {};
    }
    // A name that leads back to another position is not this one's own.
    if (SDL_GetScancodeFromName(name) != static_cast<SDL_Scancode>(code)) {
        return {};
    }
    return name;
}

Scancode scancode_from_name(std::string_view name) {
    if (name.empty()) {
        return kNoScancode;
    }
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string text(name);
    const SDL_Scancode code = SDL_GetScancodeFromName(text.c_str());
    return valid_code(code) ? static_cast<Scancode>(code) : kNoScancode;
}

const KeyboardLayout& keyboard_layout() {
    static const SystemLayout system;
    const std::unique_ptr<KeyboardLayout>& layout = installed();
    return layout ? *layout : static_cast<const KeyboardLayout&>(system);
}

// Destroys the layout installed before, so references from keyboard_layout must not be kept across
// this call. Null brings the SDL layout back.
void set_keyboard_layout(std::unique_ptr<KeyboardLayout> layout) {
    installed() = std::move(layout);
}

std::string key_label(Scancode code) {
    std::string name = keyboard_layout().key_name(code);
    if (name.empty()) {
        name = scancode_name(code);
    }
    // Only one-byte names are raised, "a" to "A"; longer ones keep the layout's spelling.
    if (name.size() == 1) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return name;
}

// Gives the lower-case form that Input's key names use, and an empty string for a position with no
// name.
std::string key_input_name(Scancode code) {
    return lower(key_label(code));
}

}  // namespace kb
