// Every name the keyboard can report, as the event pump turns it into a key name, is one the
// bindings accept: a player can bind any key the window sees.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "engine/input/control_bindings.h"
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
        ++named;
    }
    EXPECT_GT(named, 100);
}

}  // namespace
}  // namespace kb
