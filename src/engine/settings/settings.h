#pragma once
// What the player chooses once and the game remembers between runs: the drawing quality,
// full screen, the window's size and the control bindings. The volume is not among them:
// every visit of the menu starts from the slider's own value.
#include <string>

#include "engine/input/control_bindings.h"

namespace kb {

struct Settings {
    // "low", "medium", "high" or "auto" (chosen from the machine).
    std::string quality = "auto";
    bool fullscreen = false;
    int window_width = 1280;
    int window_height = 720;
    ControlBindings bindings = ControlBindings::defaults();

    static constexpr int kMinWindowSide = 320;
    static constexpr int kMaxWindowSide = 16384;

    bool operator==(const Settings&) const = default;
};

bool valid_quality(const std::string& quality);

}  // namespace kb
