#pragma once
// Which keys and game-pad inputs work each driving action. Every action has a list of keys
// (by position on the keyboard, so they stay together on any layout; shown with the names of
// the player's layout) and a list of pad inputs: a button
// name ("a", "start", "dpleft"), a trigger ("lefttrigger", "righttrigger": pressed past
// kTriggerPressed of its travel) or a stick direction ("leftx-", "lefty+": pressed past
// kStickPressed). The pad also names the axis that steers and tilts smoothly ("leftx").
// A key or pad input works one action at most: a binding that would give it a second action
// is refused with a message naming the action that has it.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_layout.h"

namespace kb {

class Input;

enum class DriveAction {
    Accelerate,
    Brake,
    Left,
    Right,
    TiltLeft,
    TiltRight,
    Reverse,
    Camera,
    Pause
};
inline constexpr std::size_t kDriveActionCount = 9;

// The action's name in the settings file ("accelerate", "tilt_left", ...).
std::string_view action_name(DriveAction action);
// What the bindings screen shows ("Accelerate", "Tilt left", ...).
std::string_view action_label(DriveAction action);
std::optional<DriveAction> action_from_name(std::string_view name);
// What the action does, to end a sentence ("accelerates", "steers left", "pauses the game").
std::string_view action_phrase(DriveAction action);
// A pad input as a player reads it ("Right trigger", "Left stick left", "B button"); the
// steering axis too ("Left stick across"). Unknown names are shown as they are.
std::string pad_input_label(const std::string& input);
const std::array<DriveAction, kDriveActionCount>& all_actions();

class ControlBindings {
  public:
    static constexpr float kTriggerPressed = 0.3f;
    static constexpr float kStickPressed = 0.5f;

    // The game's own bindings: arrows or the keys where a US keyboard has WASD, Q/E, R, C,
    // Escape; triggers, the left stick and d-pad, B, Y, Start.
    static ControlBindings defaults();

    const std::vector<Scancode>& keys(DriveAction action) const;
    const std::vector<std::string>& pad(DriveAction action) const;
    const std::string& steer_axis() const { return steer_axis_; }

    // Replace an action's list. Empty on success, else why not (nothing is changed then).
    std::string set_keys(DriveAction action, std::vector<Scancode> keys);
    std::string set_pad(DriveAction action, std::vector<std::string> inputs);
    std::string set_steer_axis(const std::string& axis);
    // Binds one more key or pad input to an action (the bindings screen's step).
    std::string add_key(DriveAction action, Scancode key);
    std::string add_pad(DriveAction action, const std::string& input);

    // The action that already has this key or pad input, if any.
    std::optional<DriveAction> key_owner(Scancode key) const;
    std::optional<DriveAction> pad_owner(const std::string& input) const;

    // Reading the input model through the bindings.
    bool held(const Input& input, DriveAction action) const;
    float steer(const Input& input) const;  // the steering axis, -1..1

    // A key name is one the keyboard can report (lower case): a single character ("w",
    // "1", "/") or a named key ("left", "space", "keypad 4", "f5", "left shift"). A name no
    // key has, such as "notakey", can never be pressed.
    static bool valid_key_name(std::string_view key);
    // A pad input's name is one the pads report: a button, a trigger or a stick direction.
    static bool valid_pad_input(const std::string& input);
    static bool valid_pad_axis(const std::string& axis);
    // A pad's button ("a", "start", "dpleft") and the axes a pad reports (the sticks' and
    // the triggers'), as the input model names them.
    static bool valid_pad_button(std::string_view button);
    static bool valid_pad_reading(std::string_view axis);
    // The triggers and stick directions, as pad inputs are named.
    static std::vector<std::string> pad_axis_inputs();
    // The pad input is pressed past its press point now.
    static bool pad_input_pressed(const Input& input, const std::string& name);

    bool operator==(const ControlBindings&) const = default;

  private:
    std::array<std::vector<Scancode>, kDriveActionCount> keys_;
    std::array<std::vector<std::string>, kDriveActionCount> pad_;
    std::string steer_axis_ = "leftx";
};

}  // namespace kb
