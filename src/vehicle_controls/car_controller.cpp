/*
 * Polls the pedal and arrow flags of the General singleton instead of being called by them. The
 * physics step writes torques and steering to the wheel colliders first, then copies the first
 * front wheel's angle and rotation speed to the meshes. The frame update leaves the wheels alone:
 * it measures speed, then uses it for the engine pitch. Missing references are skipped, and
 * without General both pedals read as released. The gear is a static flag that both updates read.
 */
#include "vehicle_controls/car_controller.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {

bool CarController::reverse = false;
Ref<Component> CarController::collisionObject;

namespace {

// Lands exactly on the target once it is within reach, so the value never overshoots or jitters:
// with a step of 1.6, 0 towards 50 gives 1.6, and 49 gives 50.
float step_towards(float current, float target, float max_step) {
    if (std::fabs(target - current) <= max_step) {
        return target;
    }
    return current + (target > current ? max_step : -max_step);
}

// Empty references are skipped, so a car may have one light of a pair or none.
void set_lights(const Ref<GameObject>& a, const Ref<GameObject>& b, bool on) {
    for (const Ref<GameObject>* light : {&a, &b}) {
        if (*light) {
            (*light)->set_active(on);
        }
    }
}

}  // namespace

void CarController::start() {
    // The flag is static and outlives any one car, so a new car's own construction would not clear
    // it.
    reverse = false;
}

float CarController::key_steer_share(float kmh) {
    constexpr float kFullBelow = 5.0f;
    constexpr float kThirdFrom = 40.0f;
    if (kmh <= kFullBelow) {
        return 1.0f;
    }
    if (kmh >= kThirdFrom) {
        return 1.0f / 3.0f;
    }
    // Meets both limits without a jump: 1 at 5 km/h and 1/3 at 40. Halfway, at 22.5 km/h, it is 1
    // - 0.5 * 2/3 = 2/3, or about 33 degrees of the 50 degree lock.
    return 1.0f - (kmh - kFullBelow) / (kThirdFrom - kFullBelow) * (2.0f / 3.0f);
}

// `rate` is in degrees per second and `step` in seconds, so 80 over 0.02 s moves a wheel at most
// 1.6 degrees. Each wheel starts from its own present angle.
void CarController::steer(float target, float rate, float step) {
    for (const Ref<WheelCollider>* wheel : {&frontWheel, &frontWheel2}) {
        if (*wheel) {
            (*wheel)->steer_angle = step_towards((*wheel)->steer_angle, target, rate * step);
        }
    }
}

void CarController::fixed_update() {
    const General* driver = General::Instance.get();
    const bool accelerate = driver != nullptr && driver->Accelerate;
    const bool brake = driver != nullptr && driver->Brake;
    const float t = engine().time().delta_time();
    WheelCollider* const front[2] = {frontWheel.get(), frontWheel2.get()};
    WheelCollider* const rear[2] = {rearWheel.get(), rearWheel2.get()};
    WheelCollider* const all[4] = {front[0], front[1], rear[0], rear[1]};

    // Drive torque.
    const float motor = accelerate ? (reverse ? -kDriveTorque : kDriveTorque) : 0.0f;
    // Written whatever the brake does, so with both pedals held the wheels get drive and brake
    // torque together.
    for (WheelCollider* w : all) {
        if (w != nullptr) {
            w->motor_torque = motor;
        }
    }

    // Steering: the buttons' rows are tried in order, so Right wins over Left. While a key or
    // pad button steers, its own input takes over, at the share its speed allows.
    switch (thisController) {
        case ControllerType::buttons:
            if (driver != nullptr && (driver->keyRight || driver->keyLeft)) {
                const RigidBody* body = thisrb.get();
                // Speed has no sign, so reversing narrows the steering as much as driving forward.
                // Without a body it counts as 0, which gives the full lock.
                const float kmh = body != nullptr ? glm::length(body->velocity()) * 3.6f : 0.0f;
                const float share = key_steer_share(kmh);
                // Scaling lock and rate alike keeps the time from centre to lock the same at any
                // speed: 50 / 80 = 0.625 s.
                steer((driver->keyRight ? kMaxSteer : -kMaxSteer) * share, 80.0f * share, t);
            } else if (driver != nullptr && driver->Right) {
                steer(kMaxSteer, 80.0f, t);
            } else if (driver != nullptr && driver->Left) {
                steer(-kMaxSteer, 80.0f, t);
            } else {
                // Centring is quicker than turning in: from full lock it takes a third of a
                // second.
                steer(0.0f, 150.0f, t);
            }
            break;
        case ControllerType::steering:
            // A wheel turned 270 degrees, half its lock, asks for 25 degrees at the front wheels.
            steer(SteeringWheel::wheelAngle / kWheelLock * kMaxSteer, 150.0f, t);
            break;
        default: {
            const Input* input = engine().system<Input>();
            // With no input system the tilt is 0, so the wheels return to centre.
            const float tilt = input != nullptr ? input->acceleration().x : 0.0f;
            steer(tilt * kMaxSteer, 100.0f, t);
            break;
        }
    }

    // Brakes and brake lights. Coasting drags the rear wheels only; the front ones keep
    // whatever brake torque they last had.
    if (brake) {
        // The brake is tested before the accelerator, so it decides the brake torque and the
        // lights when both are held.
        for (WheelCollider* w : all) {
            if (w != nullptr) {
                w->brake_torque = kBrakeTorque;
            }
        }
        set_lights(brakeLight01, brakeLight02, true);
    } else if (accelerate) {
        // Covers all four wheels because this is the only branch that frees the front ones after
        // braking.
        for (WheelCollider* w : all) {
            if (w != nullptr) {
                w->brake_torque = 0.0f;
            }
        }
        set_lights(brakeLight01, brakeLight02, false);
    } else {
        for (WheelCollider* w : rear) {
            if (w != nullptr) {
                w->brake_torque = kCoastTorque;
            }
        }
        set_lights(brakeLight01, brakeLight02, false);
    }

    // Wheel meshes: the front pivots follow the first front wheel's steering, and all four
    // meshes spin with its rotation speed.
    const float steer_angle = front[0] != nullptr ? front[0]->steer_angle : 0.0f;
    // Runs after steering, so the pivots show this step's angle. They are set to an absolute
    // angle, while the spin below adds to each mesh's rotation; separate objects keep one from
    // overwriting the other.
    for (const Ref<GameObject>* pivot : {&flParent, &frParent}) {
        if (*pivot) {
            (*pivot)->transform().set_local_euler_angles({0.0f, steer_angle, 0.0f});
        }
    }
    const float rpm = front[0] != nullptr ? front[0]->rpm() : 0.0f;
    for (const Ref<GameObject>* mesh : {&wheelLeft, &wheelRight, &wheelBackLeft, &WheelBackRight}) {
        if (*mesh) {
            (*mesh)->transform().rotate({2.0f * rpm * t, 0.0f, 0.0f});
        }
    }
}

void CarController::update() {
    const General* driver = General::Instance.get();
    const bool accelerate = driver != nullptr && driver->Accelerate;

    // Reverse beep and lights follow the gear, not the direction of travel.
    if (reverse) {
        if (reverseBeep) {
            // Checked every frame, so muting cuts a beep short and unmuting in reverse starts it
            // again. The is_playing test keeps play() from being called on every frame.
            if (General::soundsOff) {
                reverseBeep->stop();
            } else if (!reverseBeep->is_playing()) {
                reverseBeep->play();
            }
        }
        set_lights(revereLight01, reverseLight02, true);
    } else {
        if (reverseBeep && reverseBeep->is_playing()) {
            reverseBeep->stop();
        }
        set_lights(revereLight01, reverseLight02, false);
    }

    // Metres per second to km/h, so 10 m/s reads 36. It must come before the engine sound, which
    // uses this frame's value.
    currentSpeed = thisrb ? glm::length(thisrb->velocity()) * 3.6f : 0.0f;

    // The engine loop plays by itself from the start; this only sets its pitch.
    if (engineSound) {
        if (General::soundsOff) {
            engineSound->stop();
        } else if (accelerate) {
            // At 36 km/h the stored part is 3.6 and the pitch 3.85; at a standstill the pitch is
            // 0.25, just above the 0.2 of a released accelerator.
            engineSoundPitch = currentSpeed / 10.0f;
            engineSound->set_pitch(engineSoundPitch + 0.25f);
        } else {
            engineSound->set_pitch(0.2f);
        }
    }
}

KB_REGISTER_COMPONENT(CarController) {
    c.field("engineSound", &CarController::engineSound)
        .field("crashSound", &CarController::crashSound)
        .field("reverseBeep", &CarController::reverseBeep)
        .field("thisrb", &CarController::thisrb)
        .field("thisController", &CarController::thisController)
        .field("frParent", &CarController::frParent)
        .field("flParent", &CarController::flParent)
        .field("wheelRight", &CarController::wheelRight)
        .field("wheelLeft", &CarController::wheelLeft)
        .field("WheelBackRight", &CarController::WheelBackRight)
        .field("wheelBackLeft", &CarController::wheelBackLeft)
        .field("frontWheel", &CarController::frontWheel)
        .field("frontWheel2", &CarController::frontWheel2)
        .field("rearWheel", &CarController::rearWheel)
        .field("rearWheel2", &CarController::rearWheel2)
        .class_field("reverse", &CarController::reverse, false)
        .hidden_class_field("collisionObject", &CarController::collisionObject, nullptr)
        .field("brakeLight01", &CarController::brakeLight01)
        .field("brakeLight02", &CarController::brakeLight02)
        .field("revereLight01", &CarController::revereLight01)
        .field("reverseLight02", &CarController::reverseLight02)
        .field("currentSpeed",
               [](const CarController& car) { return field_to_text(car.current_speed()); });
}

}  // namespace kb
