#pragma once
// The player's car: every physics step it turns the driver's pedals, arrows, steering wheel or
// tilt into drive torque, steering and braking on its four wheels and turns the wheel meshes
// to match; every frame it runs the reverse beep, the brake and reverse lights and the engine
// sound's pitch.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class AudioSource;
class RigidBody;
class WheelCollider;

// The control scheme in force, as the car reads it (the saved choice counts 1 to 3 instead).
enum class ControllerType : std::int32_t { buttons = 0, steering = 1, tilt = 2 };

class CarController : public Component {
    KB_COMPONENT(CarController)
  public:
    // Drive torque of each wheel while the accelerator is held (N·m), negative in reverse.
    static constexpr float kDriveTorque = 1200.0f;
    // Brake torque of each wheel while the brake is held, and of the rear wheels when coasting.
    static constexpr float kBrakeTorque = 5000.0f;
    static constexpr float kCoastTorque = 300.0f;
    // Full steering lock of the front wheels (degrees) and the wheel angle that reaches it.
    static constexpr float kMaxSteer = 50.0f;
    static constexpr float kWheelLock = 540.0f;
    // The share of the lock and of the steering rate that keys and pad buttons get at a speed
    // (km/h): all of it up to 5 km/h, a third from 40 km/h, falling linearly between, so a tap
    // at speed moves the car a little rather than metres off its line.
    static float key_steer_share(float kmh);

    Ref<AudioSource> engineSound;
    Ref<AudioSource> crashSound;  // kept for the scene; nothing plays it
    Ref<AudioSource> reverseBeep;
    Ref<RigidBody> thisrb;
    ControllerType thisController = ControllerType::buttons;
    Ref<GameObject> frParent;  // pivots of the front wheel meshes, turned with the steering
    Ref<GameObject> flParent;
    Ref<GameObject> wheelRight;  // wheel meshes, spun about their axles
    Ref<GameObject> wheelLeft;
    Ref<GameObject> WheelBackRight;
    Ref<GameObject> wheelBackLeft;
    Ref<WheelCollider> frontWheel;  // its steer angle and rpm also drive the meshes
    Ref<WheelCollider> frontWheel2;
    Ref<WheelCollider> rearWheel;
    Ref<WheelCollider> rearWheel2;
    // Reverse gear; shared by every car of the scene, toggled by the reverse button.
    static bool reverse;
    Ref<GameObject> brakeLight01;  // lit while the brake is held
    Ref<GameObject> brakeLight02;
    Ref<GameObject> revereLight01;  // lit while in reverse
    Ref<GameObject> reverseLight02;
    // The drawn body that a collision highlight would blink; nothing assigns it yet.
    static Ref<Component> collisionObject;

    void start() override;
    void fixed_update() override;
    void update() override;

    float current_speed() const { return currentSpeed; }

  private:
    void steer(float target, float rate, float step);

    bool col01 = false;
    bool col02 = false;
    bool col03 = false;
    bool col04 = false;
    float currentSpeed = 0.0f;      // km/h
    float engineSoundPitch = 0.0f;  // speed part of the engine pitch while accelerating
};

}  // namespace kb
