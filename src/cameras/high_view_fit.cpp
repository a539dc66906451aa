/*
 * Projects ground points through the chase camera's placement and tests them against a clear
 * rectangle of the screen. high_view_screen_point does the projecting and view_shows_all runs it
 * over a list. The two searches vary the heading, or the height and distance, until that test
 * passes. Nothing is kept between calls.
 */
#include "cameras/high_view_fit.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace kb {

namespace {

constexpr int kMaxMetres = 80;

}  // namespace

bool view_shows_all(Vec3 followed, float heading, HighView view, float field_of_view, float aspect,
                    const std::vector<Vec3>& points, ClearView clear) {
    // An empty list counts as shown, so both searches then return the heading or view they were
    // given.
    for (const Vec3& point : points) {
        const Vec3 p =
            high_view_screen_point(followed, heading, view, field_of_view, aspect, point);
        // A point behind the camera comes back with x and y of 0, which lie inside the default
        // rectangle; only the depth test rejects it.
        if (p.z <= 0.0f || p.x < clear.left || p.x > clear.right || p.y < clear.bottom ||
            p.y > clear.top) {
            return false;
        }
    }
    return true;
}

std::optional<float> start_glance_heading(Vec3 followed, float heading, HighView behind,
                                          const std::vector<Vec3>& points, Vec3 aim,
                                          float field_of_view, float aspect, ClearView clear) {
    if (view_shows_all(followed, heading, behind, field_of_view, aspect, points, clear)) {
        return heading;
    }
    const Vec2 toward(aim.x - followed.x, aim.z - followed.z);
    if (glm::length(toward) < 1e-3f) {
        return std::nullopt;
    }
    // Headings run from +z toward +x: an aim 3 m along +x from the car gives 90.
    const float glance = glm::degrees(std::atan2(toward.x, toward.y));
    if (view_shows_all(followed, glance, behind, field_of_view, aspect, points, clear)) {
        return glance;
    }
    // A bay that the car stands over is seen whole from no side straight across it: the
    // heading closest to the car's own that shows it, in steps of 5 degrees.
    for (int turn = 5; turn <= 180; turn += 5) {
        // The plus side goes first, so the order is +5, -5, +10, -10 and so on.
        for (const int side : {1, -1}) {
            const float h = heading + static_cast<float>(side * turn);
            if (view_shows_all(followed, h, behind, field_of_view, aspect, points, clear)) {
                return h;
            }
        }
    }
    return std::nullopt;
}

Vec3 high_view_screen_point(Vec3 followed, float heading, HighView view, float field_of_view,
                            float aspect, Vec3 point) {
    // As the chase camera places itself once its height has eased in.
    Vec3 camera = followed - quat_from_euler({0.0f, heading, 0.0f}) * Vec3(0, 0, 1) *
                                 static_cast<float>(view.distance);
    camera.y = followed.y + static_cast<float>(view.height);
    const Vec3 look = followed - camera;
    // Height 0 and distance 0 put the camera on the car, with no direction to look in; the
    // negative depth makes the point count as not shown.
    if (glm::length(look) < 1e-4f) {
        return Vec3(0.0f, 0.0f, -1.0f);
    }
    const Mat4 view_matrix = view_from_pose(camera, quat_look_rotation(look));
    const Mat4 projection = glm::perspective(glm::radians(field_of_view), aspect, 0.3f, 1000.0f);
    const Vec4 clip = projection * view_matrix * Vec4(point, 1.0f);
    // Dividing by a negative w would mirror a point behind the camera onto the screen.
    if (clip.w <= 0.0f) {
        return Vec3(0.0f, 0.0f, clip.w);
    }
    return Vec3(clip.x / clip.w, clip.y / clip.w, clip.w);
}

HighView fit_high_view(Vec3 followed, float heading, const std::vector<Vec3>& points,
                       float field_of_view, float aspect, HighView preferred, float min_pitch,
                       ClearView clear) {
    if (view_shows_all(followed, heading, preferred, field_of_view, aspect, points, clear)) {
        return preferred;
    }
    const float min_slope = std::tan(glm::radians(min_pitch));
    HighView best = preferred;
    float best_range = -1.0f;
    for (int height = 1; height <= kMaxMetres; ++height) {
        for (int distance = 0; distance <= kMaxMetres; ++distance) {
            // At 40 degrees the slope is about 0.839, so a height of 10 m allows distances up to
            // 11 m (9.2) but not 12 m (10.07).
            if (static_cast<float>(height) < min_slope * static_cast<float>(distance)) {
                break;  // too shallow; larger distances are shallower still
            }
            const float range =
                std::hypot(static_cast<float>(height), static_cast<float>(distance));
            // Only a strictly closer view is worth projecting; of two equally close, the first
            // found, with the lower height, stays.
            if (best_range >= 0.0f && range >= best_range) {
                continue;
            }
            const HighView view{height, distance};
            if (view_shows_all(followed, heading, view, field_of_view, aspect, points, clear)) {
                best = view;
                best_range = range;
            }
        }
    }
    return best;
}

}  // namespace kb
