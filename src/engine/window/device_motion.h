#pragma once
// The browser's device motion as the game's accelerometer: readings in units of standard
// gravity, including gravity, along the screen's own axes as the player holds the phone (x
// to the right of the picture, y up it, z out of it towards the player), so that tilting a
// phone held sideways steers as the sensor of a native build does. Browsers report along the
// phone's upright axes, and some with gravity the other way round; both are undone here.
#include <optional>

#include "engine/core/math_types.h"

namespace kb {

class DeviceMotion {
  public:
    DeviceMotion();
    ~DeviceMotion();
    DeviceMotion(const DeviceMotion&) = delete;
    DeviceMotion& operator=(const DeviceMotion&) = delete;

    // Whether this browser reports device motion at all (phones; a desktop never sends any).
    bool available() const { return available_; }
    // The newest reading since the last call, if one came.
    std::optional<Vec3> take();

    // A browser's reading (m/s^2 along the upright phone's axes) turned into the game's, for a
    // screen turned `screen_angle` degrees anticlockwise from upright.
    static Vec3 to_screen(Vec3 reading, int screen_angle, bool gravity_inverted);

  private:
    bool available_ = false;
    bool gravity_inverted_ = false;
    bool fresh_ = false;
    Vec3 latest_{0.0f};

    friend struct DeviceMotionCallback;
};

}  // namespace kb
