#pragma once
// The keyboard and the game pad, mapped onto the same on-screen controls a finger uses: they
// hold the accelerator, the brake and the arrows down, turn the steering wheel, tilt the
// device where it has no accelerometer, and press the reverse and camera buttons.
//
//   accelerate   up arrow, w, pad right trigger
//   brake        down arrow, s, pad left trigger
//   left/right   arrows, a/d, pad left stick or d-pad; with the steering wheel they turn it
//   tilt         q/e, or in the tilt scheme also a/d, the arrows and the left stick, while
//                the device has no accelerometer
//   reverse      r, pad b
//   camera       c, pad y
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
    // A trigger counts as pressed past this much of its travel; the stick steers past its
    // dead zone and works the arrows past half its travel.
    static constexpr float kTriggerPressed = 0.3f;
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kStickArrow = 0.5f;
    // How fast keys turn the steering wheel (degrees per second) and tilt the device
    // (standard gravities per second, towards a full tilt of 1 and back to level).
    static constexpr float kKeyWheelSpeed = 720.0f;
    static constexpr float kKeyTiltSpeed = 2.0f;

    Ref<SteeringWheel> steeringWheel;

    void update() override;

  private:
    struct Hold {
        bool held = false;
    };
    // Calls `op` of the driving controls when `now` differs from what was last passed on.
    static void pass_on(General& controls, Hold& hold, bool now, void (General::*op)(bool));
    void turn_wheel(const Input& input, bool left, bool right, float dt);
    // `left` and `right` are the steering keys, which tilt in the tilt scheme.
    void tilt(Input& input, float stick, bool left, bool right, float dt);
    void let_go(General& controls);

    Hold accelerate_;
    Hold brake_;
    Hold left_;
    Hold right_;
    bool wheel_held_ = false;  // the keys or the stick are holding the steering wheel
    bool tilting_ = false;     // the keys or the stick are tilting the device
    float tilt_ = 0.0f;
};

}  // namespace kb
