#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kb {

Quat quat_from_euler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat yaw = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat pitch = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat roll = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(yaw * pitch * roll);
}

float wrap_degrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    if (d >= 360.0f) {
        d -= 360.0f;
    }
    return d;
}

Vec3 euler_from_quat(const Quat& q) {
    // Rotation matrix columns of R = Ry * Rx * Rz; element m[c][r].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[2][1] is row 1 of the z column: -sin(pitch).
    const float sp = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sp);
    float yaw = 0.0f;
    float roll = 0.0f;
    if (std::fabs(sp) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold roll into yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    return Vec3(wrap_degrees(glm::degrees(pitch)), wrap_degrees(glm::degrees(yaw)),
                wrap_degrees(glm::degrees(roll)));
}

Quat quat_look_rotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) {
        return Quat(1, 0, 0, 0);
    }
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward is parallel to up: pick any right axis.
        r = glm::cross(Vec3(0, 0, 1), f);
        if (glm::length(r) < 1e-6f) {
            r = Vec3(1, 0, 0);
        }
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step) {
    const Vec3 delta = target - current;
    const float dist = glm::length(delta);
    if (dist <= max_step || dist < 1e-9f) {
        return target;
    }
    return current + delta / dist * max_step;
}

bool segment_meets_box(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi) {
    // The slab test: the part of the segment between each pair of faces must overlap.
    float enter = 0.0f;
    float leave = 1.0f;
    const Vec3 d = b - a;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-7f) {
            if (a[axis] < lo[axis] || a[axis] > hi[axis]) {
                return false;  // alongside the box, never in it
            }
            continue;
        }
        float t0 = (lo[axis] - a[axis]) / d[axis];
        float t1 = (hi[axis] - a[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

}  // namespace kb
