#pragma once
// The keyboard and the game pad, mapped onto the same on-screen controls a finger uses: they
// hold the accelerator, the brake and the arrows down, turn the steering wheel, tilt the
// device where it has no accelerometer, and press the reverse and camera buttons. Which keys
// and pad inputs do what are the player's bindings (ControlBindings; the defaults are arrows
// or WASD, Q/E to tilt, R reverse, C camera; triggers, the left stick or d-pad, B and Y). In
// the tilt scheme, on a device with no accelerometer, the steering bindings tilt as well.
//
// A key only acts when it goes down or up, so a finger on an on-screen pedal is not undone
// by a key that nobody touches.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class General;
class Input;
class SteeringWheel;

class DeviceControls : public Component {
    KB_COMPONENT(DeviceControls)
  public:
    // The stick steers past its dead zone (it works the arrows past ControlBindings'
    // kStickPressed).
    static constexpr float kStickDeadZone = 0.15f;
    // How fast keys turn the steering wheel (degrees per second) and tilt the device
    // (standard gravities per second, towards a full tilt of 1 and back to level).
    static constexpr float kKeyWheelSpeed = 720.0f;
    static constexpr float kKeyTiltSpeed = 2.0f;

    Ref<SteeringWheel> steeringWheel;

    void fixed_update() override;
    void update() override;

  private:
    // What the keys and the pad are doing: nothing (no controls, or the window lost them),
    // nothing while a panel has them, or driving.
    enum class Following { lost, panel, driving };
    // Passes the keys and the pad on to the driving controls, turning the steering wheel and
    // the tilt by `dt` seconds' worth (a physics step's; none at 0).
    Following follow(float dt);
    struct Hold {
        bool held = false;
    };
    // Calls `op` of the driving controls when `now` differs from what was last passed on.
    static void pass_on(General& controls, Hold& hold, bool now, void (General::*op)(bool));
    void turn_wheel(float stick, bool left, bool right, float dt);
    // `keys`: -1, 0 or 1 from the tilt bindings; `stick`: the steering axis, in the tilt scheme.
    void tilt(Input& input, float keys, float stick, float dt);
    void let_go(General& controls);

    Hold accelerate_;
    Hold brake_;
    Hold left_;
    Hold right_;
    bool wheel_held_ = false;  // the keys or the stick are holding the steering wheel
    bool tilting_ = false;     // the keys or the stick are tilting the device
    bool reverse_held_ = false;
    bool camera_held_ = false;
    float tilt_ = 0.0f;
};

}  // namespace kb
