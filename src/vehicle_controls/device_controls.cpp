#include "vehicle_controls/device_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/control_bindings.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_system.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {

namespace {

float step_towards(float current, float target, float max_step) {
    if (std::fabs(target - current) <= max_step) {
        return target;
    }
    return current + (target > current ? max_step : -max_step);
}

// The keys and the stick hold the wheel as a finger resting still on it would, so the wheel
// shows itself held and does not spring back while they turn it.
const PointerEvent kResting{};

}  // namespace

void DeviceControls::pass_on(General& controls, Hold& hold, bool now, void (General::*op)(bool)) {
    if (now != hold.held) {
        hold.held = now;
        (controls.*op)(now);
    }
}

void DeviceControls::fixed_update() {
    // Every physics step, so that a key that went down as the frame began drives all of the
    // frame's steps, and the keys turn the steering wheel step by step as the car reads it.
    follow(engine().time().fixed_delta_time());
}

void DeviceControls::update() {
    // Again once a frame, without turning anything, so that a frame with no physics step
    // still shows the pedals as the keys hold them; and the reverse and camera buttons.
    const Following now = follow(0.0f);
    if (now == Following::lost) {
        return;
    }
    Input& in = *engine().system<Input>();
    const ControlBindings& bind = control_bindings(engine());
    // The reverse and camera buttons lie under the pause panel while the game is paused.
    // They act as a binding goes down (a trigger as it passes its press point). While a
    // panel is open their bindings are still followed, so one held as the panel closes does
    // not act as if just pressed.
    const bool reverse = bind.held(in, DriveAction::Reverse);
    const bool camera = bind.held(in, DriveAction::Camera);
    if (now == Following::driving && engine().time().time_scale() > 0.0f) {
        General& controls = *General::Instance;
        if (reverse && !reverse_held_) {
            controls.ReverseButton();
        }
        if (camera && !camera_held_) {
            controls.ChangeCamera();
        }
    }
    reverse_held_ = reverse;
    camera_held_ = camera;
}

DeviceControls::Following DeviceControls::follow(float dt) {
    General* controls = General::Instance.get();
    Input* input = engine().system<Input>();
    if (controls == nullptr || input == nullptr) {
        return Following::lost;
    }
    if (input->focus_lost()) {
        let_go(*controls);  // keys held while the window went away never come up here
        return Following::lost;
    }
    const Input& in = *input;
    const ControlBindings& bind = control_bindings(engine());
    // While a panel that keys and pads drive is open (the result, failure and pause cards),
    // the arrows, Return and the pad's buttons are the panel's: the car lets go and neither
    // the gear nor the camera changes.
    if (const UiSystem* ui = engine().system<UiSystem>(); ui != nullptr && ui->focus_open()) {
        let_go(*controls);
        if (dt > 0.0f) {
            tilt(*input, 0.0f, 0.0f, dt);  // back to level
        }
        return Following::panel;
    }
    const float axis = bind.steer(in);
    const float stick = std::fabs(axis) > kStickDeadZone ? axis : 0.0f;
    pass_on(*controls, accelerate_, bind.held(in, DriveAction::Accelerate),
            &General::ToogleAccelerate);
    pass_on(*controls, brake_, bind.held(in, DriveAction::Brake), &General::ToogleBrake);
    const bool left = bind.held(in, DriveAction::Left);
    const bool right = bind.held(in, DriveAction::Right);
    const CarController* car = controls->thisCarController.get();
    const ControllerType scheme = car != nullptr ? car->thisController : ControllerType::buttons;
    // In the buttons scheme the keys steer through their own input, whose lock and rate
    // shrink with speed; the on-screen arrows keep Left and Right. The other schemes keep the
    // arrows' flags as they were.
    const bool own_input = scheme == ControllerType::buttons;
    pass_on(*controls, left_, left && !own_input, &General::Toogleft);
    pass_on(*controls, right_, right && !own_input, &General::ToogleRight);
    controls->keyLeft = left && own_input;
    controls->keyRight = right && own_input;
    if (scheme == ControllerType::steering) {
        turn_wheel(stick, left, right, dt);
    } else if (wheel_held_ && steeringWheel) {
        wheel_held_ = false;
        steeringWheel->ReleaseEvent(kResting);
    }
    // In the tilt scheme the steering bindings tilt too, so a desktop plays it as the others.
    // The tilt is turned every physics step, by the step's time, and the reading it makes is
    // in force for that same step, as the keys' pedals are: a drive on the tilt keys is the
    // same at any frame rate.
    if (dt > 0.0f) {
        const bool tilt_scheme = scheme == ControllerType::tilt;
        const bool tilt_right = bind.held(in, DriveAction::TiltRight) || (tilt_scheme && right);
        const bool tilt_left = bind.held(in, DriveAction::TiltLeft) || (tilt_scheme && left);
        const float keys = (tilt_right ? 1.0f : 0.0f) - (tilt_left ? 1.0f : 0.0f);
        tilt(*input, keys, tilt_scheme ? stick : 0.0f, dt);
    }
    return Following::driving;
}

void DeviceControls::turn_wheel(float stick, bool left, bool right, float dt) {
    SteeringWheel* wheel = steeringWheel.get();
    if (wheel == nullptr) {
        return;
    }
    const bool by_stick = stick != 0.0f;
    const bool by_keys = left != right;
    if (!by_stick && !by_keys) {
        if (wheel_held_) {
            wheel_held_ = false;
            wheel->ReleaseEvent(kResting);  // springs back from here
        }
        return;
    }
    if (!wheel_held_) {
        wheel_held_ = true;
        wheel->PressEvent(kResting);
    }
    const float lock = wheel->maximumSteeringAngle;
    if (by_stick) {
        SteeringWheel::wheelAngle = std::clamp(stick, -1.0f, 1.0f) * lock;
    } else {
        SteeringWheel::wheelAngle =
            step_towards(SteeringWheel::wheelAngle, right ? lock : -lock, kKeyWheelSpeed * dt);
    }
}

void DeviceControls::tilt(Input& input, float keys, float stick, float dt) {
    if (input.has_accelerometer()) {
        return;  // the device tilts for real
    }
    const float wanted = keys != 0.0f ? keys : stick;
    if (wanted == 0.0f && !tilting_) {
        return;  // leaves whatever the accelerometer reads alone
    }
    if (!tilting_) {
        tilting_ = true;
        tilt_ = input.acceleration().x;
    }
    tilt_ = stick != 0.0f && keys == 0.0f ? stick : step_towards(tilt_, wanted, kKeyTiltSpeed * dt);
    const Vec3 reading = input.acceleration();
    input.set_acceleration_now({tilt_, reading.y, reading.z});
    if (wanted == 0.0f && tilt_ == 0.0f) {
        tilting_ = false;  // level again
    }
}

void DeviceControls::let_go(General& controls) {
    pass_on(controls, accelerate_, false, &General::ToogleAccelerate);
    pass_on(controls, brake_, false, &General::ToogleBrake);
    pass_on(controls, left_, false, &General::Toogleft);
    pass_on(controls, right_, false, &General::ToogleRight);
    controls.keyLeft = false;
    controls.keyRight = false;
    if (wheel_held_ && steeringWheel) {
        wheel_held_ = false;
        steeringWheel->ReleaseEvent(kResting);
    }
}

KB_REGISTER_COMPONENT(DeviceControls) {
    c.field("steeringWheel", &DeviceControls::steeringWheel);
}

}  // namespace kb
