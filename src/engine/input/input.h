#pragma once
// The input model: touches, the mouse, keys, game pads, the accelerometer, the back action and
// the window's focus, as the game reads them during a frame. A backend (the window, or an
// automation script when headless) pushes device events at any time; they are applied together at
// the start of the next frame, so every component sees the same input for the whole frame.
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math_types.h"
#include "engine/input/key_layout.h"

namespace kb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int id = 0;
    Vec2 position{0.0f};        // screen pixels, origin bottom-left, y up
    Vec2 delta{0.0f};           // movement since the last frame (zero in the frame it began)
    Vec2 start_position{0.0f};  // where the finger went down
    TouchPhase phase = TouchPhase::Began;
};

class Input : public EngineSystem {
  public:
    // Horizontal and vertical mouse axes report this many axis units per pixel of movement.
    static constexpr float kMouseAxisPerPixel = 0.1f;

    // --- Reading (during a frame) ---
    int touch_count() const { return static_cast<int>(touches_.size()); }
    // Touches in the order they went down; index 0 is the oldest still on the screen.
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    Vec2 mouse_position() const { return mouse_position_; }
    Vec2 mouse_delta() const { return mouse_delta_; }  // pixels this frame
    // Button 0 is the left button, 1 the right, 2 the middle.
    bool mouse_button(int button) const;
    bool mouse_button_down(int button) const;  // went down this frame
    bool mouse_button_up(int button) const;    // went up this frame

    // Named axes: "Mouse X", "Mouse Y" (mouse movement this frame), "Horizontal" and
    // "Vertical" (-1, 0 or 1 from the arrow keys and the keys where a US keyboard has A/D and
    // W/S, on any layout). Unknown names read 0.
    float axis(const std::string& name) const;

    // Keys by lower-case name ("a", "space", "escape", "left", "return", ...).
    bool key(const std::string& name) const;
    bool key_down(const std::string& name) const;  // went down this frame
    bool key_up(const std::string& name) const;    // went up this frame
    // Keys by position (scancode), whatever the layout calls them.
    bool key_at(Scancode code) const;

    // The device's acceleration in units of standard gravity; zero on a desktop.
    Vec3 acceleration() const { return acceleration_; }
    // The platform counts as mobile (touch-first phone or tablet).
    bool is_mobile() const { return mobile_; }
    // The back action (the phone's back button, or escape) happened this frame.
    bool back_pressed() const { return back_pressed_; }
    // The device has an accelerometer (set by the backend that found one).
    bool has_accelerometer() const { return has_accelerometer_; }
    // The window lost the focus (or was minimised) this frame.
    bool focus_lost() const { return focus_lost_; }

    // Game pads, all connected pads read as one. Axes by name: "leftx", "lefty", "rightx",
    // "righty" from -1 to 1 (x right, y down), "lefttrigger", "righttrigger" from 0 to 1; the
    // pad that pushes an axis furthest decides. Buttons by lower-case name ("a", "b", "x",
    // "y", "start", "back", "dpleft", ...). A pad that is unplugged reads as released.
    bool pad_connected() const { return !pads_.empty(); }
    float pad_axis(const std::string& name) const;
    bool pad_button(const std::string& name) const;
    bool pad_button_down(const std::string& name) const;  // went down this frame
    // Every key and pad button that went down this frame (for choosing a binding).
    std::vector<std::string> keys_down_now() const;
    std::vector<Scancode> key_positions_down_now() const;
    std::vector<std::string> pad_buttons_down_now() const;

    // --- Feeding (by a backend, between or during frames) ---
    void push_touch_down(int id, Vec2 position);
    void push_touch_move(int id, Vec2 position);
    void push_touch_up(int id, Vec2 position);
    void push_touch_cancel(int id);
    void push_mouse_position(Vec2 position);
    void push_mouse_button(int button, bool down);
    // A key by the name the layout gives it and its position; a position of kNoScancode is
    // found from the name through the keyboard layout in force.
    void push_key(const std::string& name, bool down, Scancode code = kNoScancode);
    void push_acceleration(Vec3 g);
    // A reading the game makes itself during a frame (keys tilting a device that has no
    // accelerometer): in force at once, for the physics steps still to come in this frame.
    void set_acceleration_now(Vec3 g) { acceleration_ = g; }
    void push_back();
    void push_focus_lost();
    // Pads by the backend's id; an axis or button of a pad not yet added adds it.
    void push_pad_added(int pad);
    void push_pad_removed(int pad);
    void push_pad_axis(int pad, const std::string& axis, float value);
    void push_pad_button(int pad, const std::string& button, bool down);
    void set_mobile(bool mobile) { mobile_ = mobile; }
    void set_has_accelerometer(bool has) { has_accelerometer_ = has; }
    // On a desktop the left mouse button acts as one finger (touch id 0), so touch controls
    // work with a mouse; the pointer routing then takes that touch instead of the mouse.
    void set_mouse_as_touch(bool on) { mouse_as_touch_ = on; }
    bool mouse_as_touch() const { return mouse_as_touch_; }
    static constexpr int kMouseTouchId = 0;
    // While blocked (a full-screen ad covers the game) nothing reaches the game: from the next
    // frame every touch is cancelled, every key and button let go and the pad's axes read 0,
    // and presses, moves, pad axes and back actions are dropped until it is unblocked.
    void set_blocked(bool blocked) { blocked_ = blocked; }
    bool blocked() const { return blocked_; }
    // While blocked: the keys ("return") and pad buttons ("pad a") that went down this frame
    // and were kept from the game, for the overlay that blocks it.
    const std::vector<std::string>& blocked_presses() const { return blocked_presses_; }

    // Applies the pushed events: called by the engine at the start of each frame.
    void before_frame() override;

  private:
    enum class Kind {
        Down,
        Move,
        Up,
        Cancel,
        MousePos,
        MouseButton,
        Key,
        Accel,
        Back,
        FocusLost,
        PadAdded,
        PadRemoved,
        PadAxis,
        PadButton
    };
    struct Event {
        Event(Kind k, int i = 0, Vec2 p = Vec2(0.0f)) : kind(k), id(i), position(p) {}
        Kind kind;
        int id = 0;
        Vec2 position{0.0f};
        Vec3 value{0.0f};
        bool down = false;
        std::string name;
        Scancode code = kNoScancode;
    };
    struct Button {
        bool held = false;
        bool went_down = false;
        bool went_up = false;
    };
    // Records a press or release; true when the button went down now.
    static bool set_held(Button& b, bool down);
    struct Pad {
        std::map<std::string, float> axes;
        std::map<std::string, Button> buttons;
    };
    // Applies one event; false when it must wait for the next frame (a touch that went down
    // this frame cannot also end in it, or the began phase would be lost).
    bool apply(const Event& e, std::vector<int>& began_now, std::vector<int>& ended_now);
    Touch* find_touch(int id);
    void release_everything();
    static bool dropped_while_blocked(const Event& e);

    std::vector<Event> queue_;
    std::vector<Touch> touches_;
    std::map<std::string, Button> keys_;
    std::map<Scancode, Button> positions_;
    Button mouse_buttons_[3];
    Vec2 mouse_position_{0.0f};
    Vec2 mouse_frame_start_{0.0f};
    Vec2 mouse_delta_{0.0f};
    Vec3 acceleration_{0.0f};
    bool mobile_ = false;
    bool mouse_as_touch_ = false;
    bool back_pressed_ = false;
    bool has_accelerometer_ = false;
    bool focus_lost_ = false;
    bool blocked_ = false;
    bool released_for_block_ = false;
    std::map<int, Pad> pads_;
    std::vector<std::string> blocked_presses_;
};

}  // namespace kb
