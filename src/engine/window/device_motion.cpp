#include "engine/window/device_motion.h"

#include <cmath>

namespace kb {

namespace {

constexpr float kStandardGravity = 9.80665f;

}  // namespace

Vec3 DeviceMotion::to_screen(Vec3 reading, int screen_angle, bool reports_gravity_down) {
    const Vec3 g = (reports_gravity_down ? reading : -reading) / kStandardGravity;
    const float a = static_cast<float>(screen_angle) * 3.14159265f / 180.0f;
    const float c = std::round(std::cos(a));
    const float s = std::round(std::sin(a));
    return {g.x * c - g.y * s, g.x * s + g.y * c, g.z};
}

#ifndef __EMSCRIPTEN__
// A desktop window has no device motion; native sensors come through SDL.
DeviceMotion::DeviceMotion() = default;
DeviceMotion::~DeviceMotion() = default;
std::optional<Vec3> DeviceMotion::take() {
    return std::nullopt;
}
#endif

}  // namespace kb
