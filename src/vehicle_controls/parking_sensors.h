#pragma once
// The car's parking sensors: at walking pace, rays from the front and rear bumpers look for
// anything solid within `range`, and a beep repeats faster the nearer the nearest thing is,
// becoming a steady tone under `steadyDistance`. Whether they are on is a choice of the
// player for the whole run (`enabled`), made on the settings and pause panels.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

class AudioSource;
class CarController;

class ParkingSensors : public Component {
    KB_COMPONENT(ParkingSensors)
  public:
    // The player's choice, kept in the settings file (on at launch until it is read).
    static bool enabled;

    Ref<AudioSource> beep;
    Ref<CarController> car;
    Vec3 bodySize{1.8f, 1.1f, 4.3f};  // width, height, length: the bumpers are at its ends
    float sensorHeight = 0.45f;       // above the car object's origin (m)
    float range = 1.5f;               // m
    float steadyDistance = 0.3f;      // m: closer than this the tone is steady
    float slowestInterval = 0.8f;     // s between beeps at the edge of the range
    float quickestInterval = 0.12f;   // s between beeps just outside the steady distance
    float workingSpeed = 15.0f;       // km/h: faster than this the sensors keep quiet

    void update() override;

    // Seconds between beeps for something `distance` metres away; 0 for out of range.
    float interval_for(float distance) const;
    // The nearest thing either bumper sees, in metres, or a negative number for nothing.
    float nearest() const { return nearest_; }

  private:
    float measure() const;

    float nearest_ = -1.0f;
    float until_beep_ = 0.0f;
};

}  // namespace kb
