#pragma once
// The browser's device motion as the game's accelerometer: gravity's pull in units of standard
// gravity along the screen's own axes as the player holds the phone (x to the right of the
// picture, y up it, z out of it towards the player). A phone lying flat reads (0, 0, -1), and
// one whose picture's right side is lowered reads a positive x, which steers right. Browsers
// report along the phone's upright axes, most of them the push that holds the phone up
// (gravity's opposite), some gravity itself; both are undone here.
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
    // screen turned `screen_angle` degrees anticlockwise from upright; `reports_gravity_down`
    // for a browser that reports gravity's pull rather than the push that holds the phone up.
    static Vec3 to_screen(Vec3 reading, int screen_angle, bool reports_gravity_down);

  private:
    bool available_ = false;
    bool reports_gravity_down_ = false;
    bool fresh_ = false;
    Vec3 latest_{0.0f};

    friend struct DeviceMotionCallback;
};

}  // namespace kb
