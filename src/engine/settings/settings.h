#pragma once
// What the player chooses once and the game remembers between runs, in settings.json (never
// in the saved-progress store): the drawing quality, full screen, the window's size, vertical
// sync, the sound mixer's three gains, the interface scale, the parking aids and the control
// bindings. The menu's own volume slider is not among them: every visit of the menu starts
// from the slider's scene value, under these gains.
#include <string>

#include "engine/input/control_bindings.h"

namespace kb {

struct Settings {
    // "low", "medium", "high" or "auto" (chosen from the machine).
    std::string quality = "auto";
    bool fullscreen = false;
    int window_width = 1280;
    int window_height = 720;
    // Off unless the player turns it on, as the boot leaves it.
    bool vsync = false;
    // Mixer gains, 0 to 1: over everything, over the music, over every other sound.
    float master_volume = 1.0f;
    float music_volume = 1.0f;
    float effects_volume = 1.0f;
    // Text and controls at this many percent of their size.
    int interface_scale = 100;
    // The parking aids: the sensors' beeps, the reverse guide lines, and the finish bay's green
    // outline with its hold fill.
    bool parking_sensors = true;
    bool guide_lines = true;
    bool bay_outline = true;
    ControlBindings bindings = ControlBindings::defaults();

    static constexpr int kMinWindowSide = 320;
    static constexpr int kMaxWindowSide = 16384;
    static constexpr int kMinInterfaceScale = 100;
    static constexpr int kMaxInterfaceScale = 150;

    bool operator==(const Settings&) const = default;
};

bool valid_quality(const std::string& quality);

}  // namespace kb
