#pragma once
// Device input of one frame as plain values, in the order it happened, ready for the input
// layer. Positions are drawable pixels with the origin at the bottom-left and y up (the
// game's screen convention), so they line up with what is drawn on HiDPI screens too.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math_types.h"

namespace kb {

struct KeyEvent {
    std::string key;   // lower-case key name: "a", "space", "left", "escape", "ac back", "f11"
    int scancode = 0;  // where the key sits, whatever the layout calls it (SDL's numbering)
    bool down = false;
    bool repeat = false;  // held down and repeating
    bool shift = false, ctrl = false, alt = false;
};

struct MouseButtonEvent {
    Vec2 position{0.0f};
    int button = 1;  // 1 left, 2 middle, 3 right
    bool down = false;
};

struct MouseMotionEvent {
    Vec2 position{0.0f};
    Vec2 delta{0.0f};  // pixels, y up
};

struct MouseWheelEvent {
    Vec2 delta{0.0f};  // notches, y away from the user
};

enum class FingerPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    std::int64_t finger = 0;  // stable while the finger stays down
    FingerPhase phase = FingerPhase::Began;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    float pressure = 1.0f;
};

struct ControllerButtonEvent {
    int controller = 0;
    std::string button;  // "a", "b", "back", "start", "dpup", ...
    bool down = false;
};

struct ControllerAxisEvent {
    int controller = 0;
    std::string axis;    // "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
    float value = 0.0f;  // -1..1 (triggers 0..1)
};

// A game pad plugged in (or found at start) or unplugged; `controller` is the id its button
// and axis events carry.
struct ControllerDeviceEvent {
    int controller = 0;
    bool added = true;
};

// The device's accelerometer, in units of standard gravity along the device's own axes.
struct AccelerometerEvent {
    Vec3 acceleration{0.0f};
};

using InputEvent = std::variant<KeyEvent, MouseButtonEvent, MouseMotionEvent, MouseWheelEvent,
                                TouchEvent, ControllerButtonEvent, ControllerAxisEvent,
                                ControllerDeviceEvent, AccelerometerEvent>;

struct FrameEvents {
    std::vector<InputEvent> input;
    bool quit = false;               // the window was closed
    bool resized = false;            // the drawable size changed
    bool toggle_fullscreen = false;  // F11 or Alt+Enter
    bool toggle_contacts = false;    // F3: physics contact markers
    bool focus_lost = false;
    bool focus_gained = false;
};

}  // namespace kb
