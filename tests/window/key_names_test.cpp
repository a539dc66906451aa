// Every name the keyboard can report, as the event pump turns it into a key name, is one the
// scripts accept, and the system's layout finds each named key's place again: a player can
// bind any key the window sees, and the bindings screen shows it by the layout's name.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "engine/input/control_bindings.h"
#include "engine/input/key_layout.h"
#include "engine/window/window.h"

namespace kb {
namespace {

TEST(KeyNames, EveryKeyTheKeyboardReportsIsAValidName) {
    // The keyboard's map of keys is set up with the window's video.
    WindowSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.offscreen = true;
    std::string error;
    const std::unique_ptr<Window> window = Window::open(settings, &error);
    ASSERT_TRUE(window) << error;
    int named = 0;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
        std::string name = SDL_GetKeyName(key);
        if (key == SDLK_UNKNOWN || name.empty()) {
            continue;  // the pump drops keys with no name
        }
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_TRUE(ControlBindings::valid_key_name(name)) << "scancode " << code << ": " << name;
        // The layout names the place as the key reports itself, and leads back to a place
        // whose key has that name (two places may share one, such as the two Return keys).
        const std::string shown = SDL_GetKeyName(key);
        EXPECT_EQ(keyboard_layout().key_name(code), shown) << code;
        const Scancode back = keyboard_layout().scancode_of(name);
        EXPECT_EQ(SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(back))), shown)
            << name;
        ++named;
    }
    EXPECT_GT(named, 100);
}

}  // namespace
}  // namespace kb
