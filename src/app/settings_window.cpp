/*
 * Fills in three window loop hooks so that the player's settings and the real window stay in step.
 * One hook copies the stored size and full-screen state into the window's opening settings, one
 * compares settings, window and renderer as the loop runs, and one stores the window's final state
 * as it closes. The comparing hook keeps what was last applied, which lets it tell a change made
 * in the options from one made at the window. All three hold the settings by reference, so the
 * settings must outlive the hooks.
 */
#include "app/settings_window.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/window_loop.h"
#include "engine/core/log.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_system.h"
#include "engine/settings/game_settings.h"
#include "engine/settings/settings_file.h"
#include "engine/window/window.h"

namespace kb {

namespace {

// What the window and the renderer were last given.
struct AppliedDisplay {
    // False until the first call of the follow hook, which only records the starting state and
    // changes nothing in the window or renderer.
    bool known = false;
    bool fullscreen = false;
    int width = 0;
    int height = 0;
    std::string quality;
};

// Old key names were carried over before the window opened, by a US keyboard's places; now
// that the player's layout is known they are carried over again by it.
void carry_keys_over_by_layout(GameSettings& settings, const Window& window) {
    const std::filesystem::path kept = settings.keys_carried_from();
    // An offscreen window returns before the kept path is cleared, so the path stays for a run
    // with a real window.
    if (kept.empty() || window.offscreen()) {
        return;
    }
    // Cleared before the file is read, so the carrying over is tried once even when the file
    // yields no bindings.
    settings.set_keys_carried_from({});
    if (std::optional<ControlBindings> bindings = bindings_from_kept_file(kept)) {
        if (!(*bindings == settings.settings().bindings)) {
            settings.edit().bindings = std::move(*bindings);
            settings.save();
            log_info("Settings: the key bindings were carried over by the keyboard's layout");
        }
    }
}

}  // namespace

void remember_window(WindowLoopHooks& hooks, GameSettings& settings) {
    // Shared ownership keeps this record alive after the function returns, and copies of the hook
    // go on using the same one.
    auto applied = std::make_shared<AppliedDisplay>();
    hooks.follow_display = [&settings, applied](Window& window, RenderSystem& render) {
        const Settings& s = settings.settings();
        if (!applied->known) {
            // The window opened from these settings, and the quality from them or the flag.
            *applied = {true, window.fullscreen(), s.window_width, s.window_height, s.quality};
            carry_keys_over_by_layout(settings, window);
            return;
        }
        // The window is compared first, so when both it and the option changed since the last
        // call, the window's state wins and overwrites the option.
        if (window.fullscreen() != applied->fullscreen) {
            applied->fullscreen = window.fullscreen();  // F11 or Alt+Enter
            settings.edit().fullscreen = applied->fullscreen;
        } else if (s.fullscreen != applied->fullscreen) {
            window.set_fullscreen(s.fullscreen);
            applied->fullscreen = window.fullscreen();
        }
        // Only the settings are compared with the last size applied, so a window resized by
        // dragging is not forced back.
        if (s.window_width != applied->width || s.window_height != applied->height) {
            applied->width = s.window_width;
            applied->height = s.window_height;
            window.set_size(s.window_width, s.window_height);
        }
        if (s.quality != applied->quality) {
            applied->quality = s.quality;
            const QualityLevel level = choose_quality(s.quality, render.gl_renderer());
            render.set_quality(quality_settings(level));
            log_info(std::string("Drawing quality ") + quality_name(level) + " (" + s.quality +
                     ", from the options)");
        }
    };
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
        // The work is done on a copy, so the file is saved only when something really differs.
        Settings wanted = settings.settings();
        wanted.fullscreen = window.fullscreen();
        // A full-screen or minimised window does not have the size the player chose for it, so the
        // last stored size is kept then.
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
