#include "level_play/park_judge.h"

#include <algorithm>
#include <cmath>

namespace kb {

BayCorners footprint_corners(const Vec2& center, const Vec2& half, float yaw) {
    const float r = glm::radians(yaw);
    // Positive yaw turns +z toward +x.
    const Vec2 along_z(std::sin(r), std::cos(r));
    const Vec2 along_x(std::cos(r), -std::sin(r));
    const Vec2 x = along_x * half.x;
    const Vec2 z = along_z * half.y;
    return {center - x - z, center + x - z, center + x + z, center - x + z};
}

bool wholly_inside(const BayCorners& corners, const Vec2& bay_size, const ParkRule& rule) {
    const Vec2 limit = bay_size * 0.5f - Vec2(rule.line_inset - rule.tolerance);
    return std::all_of(corners.begin(), corners.end(), [&](const Vec2& p) {
        return std::fabs(p.x) <= limit.x && std::fabs(p.y) <= limit.y;
    });
}

bool ParkJudge::step(bool inside, float speed_kmh, bool held_elsewhere, float dt) {
    if (parked_) {
        return false;
    }
    inside_ = inside && !held_elsewhere;
    if (!inside_ || speed_kmh >= rule_.max_speed_kmh) {
        held_ = 0.0f;
        return false;
    }
    held_ += dt;
    // A hair under the hold counts: 0.6 s is 30 steps of 0.02 s, whose sum in floats may
    // fall just short.
    if (held_ + 1e-4f >= rule_.hold_seconds) {
        parked_ = true;
        return true;
    }
    return false;
}

float ParkJudge::fill() const {
    if (parked_) {
        return 1.0f;
    }
    return std::clamp(held_ / rule_.hold_seconds, 0.0f, 1.0f);
}

}  // namespace kb
