#include "app/settings_window.h"

#include <algorithm>

#include "app/window_loop.h"
#include "engine/settings/game_settings.h"
#include "engine/window/window.h"

namespace kb {

void remember_window(WindowLoopHooks& hooks, GameSettings& settings) {
    hooks.configure_window = [&settings](WindowSettings& window) {
        const Settings& s = settings.settings();
        window.width = s.window_width;
        window.height = s.window_height;
        window.fullscreen = s.fullscreen;
    };
    hooks.on_window_closing = [&settings](const Window& window) {
        if (window.offscreen()) {
            return;  // headless runs and screenshots leave the player's window alone
        }
        Settings wanted = settings.settings();
        wanted.fullscreen = window.fullscreen();
        if (!window.fullscreen() && !window.minimised()) {
            const PixelSize size = window.size();
            wanted.window_width =
                std::clamp(size.width, Settings::kMinWindowSide, Settings::kMaxWindowSide);
            wanted.window_height =
                std::clamp(size.height, Settings::kMinWindowSide, Settings::kMaxWindowSide);
        }
        if (!(wanted == settings.settings())) {
            settings.edit() = wanted;
            settings.save();
        }
    };
}

}  // namespace kb
