#include "level_play/replay_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "level_play/level_complete.h"

namespace kb {

namespace {

constexpr float kElevation = 35.0f;  // degrees the camera looks down at the pair
constexpr float kSideways = 0.45f;   // how far to one side of straight on (about 24 degrees)
constexpr float kNearest = 1.0f;     // m, the nearest point framed is at least this far away
constexpr float kPartReach = 2.5f;   // m of a long object framed each way from the contact
constexpr float kBayDepth = 0.05f;   // m, the painted bay counts as this thin a box

Vec3 flat_direction(const Vec3& v, const Vec3& fallback) {
    const Vec3 f(v.x, 0.0f, v.z);
    const float length = glm::length(f);
    return length > 1e-4f ? f / length : fallback;
}

// The picture's axes for a camera looking along `look` with the world's up kept up.
struct Axes {
    Vec3 right;
    Vec3 up;
    Vec3 forward;
};

Axes axes_of(const Vec3& look) {
    Axes a;
    a.forward = glm::normalize(look);
    Vec3 right = glm::cross(a.forward, Vec3(0.0f, 1.0f, 0.0f));
    if (glm::length(right) < 1e-4f) {
        right = Vec3(1.0f, 0.0f, 0.0f);  // looking straight down
    }
    a.right = glm::normalize(right);
    a.up = glm::cross(a.right, a.forward);
    return a;
}

}  // namespace

Vec3 WorldBox::world_centre() const {
    return Vec3(world * Vec4(centre, 1.0f));
}

std::array<Vec3, 8> WorldBox::corners() const {
    std::array<Vec3, 8> out{};
    std::size_t i = 0;
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            for (float z : {-1.0f, 1.0f}) {
                out[i++] = Vec3(world * Vec4(centre + half * Vec3(x, y, z), 1.0f));
            }
        }
    }
    return out;
}

WorldBox box_of(const GameObject& object, bool in_children) {
    WorldBox box;
    box.world = object.transform().world_matrix();
    const BoxCollider* collider = in_children ? object.get_component_in_children<BoxCollider>()
                                              : object.get_component<BoxCollider>();
    if (collider != nullptr) {
        box.world = collider->game_object().transform().world_matrix();
        box.centre = collider->center();
        box.half = collider->size() * 0.5f;
    } else if (const LevelComplete* bay = object.get_component<LevelComplete>()) {
        // The finish bay has no box of its own: its painted lines are what is framed.
        box.centre = Vec3(0.0f, kBayDepth, 0.0f);
        box.half = Vec3(bay->bay_size.x * 0.5f, kBayDepth, bay->bay_size.y * 0.5f);
    } else {
        box.centre = Vec3(0.0f, 0.5f, 0.0f);
    }
    return box;
}

WorldBox part_near(const WorldBox& box, const Vec3& point, float reach) {
    const Vec3 local = Vec3(glm::inverse(box.world) * Vec4(point, 1.0f)) - box.centre;
    WorldBox part = box;
    for (int axis = 0; axis < 3; ++axis) {
        const float h = box.half[axis];
        const float nearest = std::clamp(local[axis], -h, h);
        const float lo = std::max(-h, nearest - reach);
        const float hi = std::min(h, nearest + reach);
        part.centre[axis] = box.centre[axis] + 0.5f * (lo + hi);
        part.half[axis] = 0.5f * (hi - lo);
    }
    return part;
}

bool hides(const Vec3& eye, const Vec3& target, const WorldBox& blocker) {
    // The segment in the box's own frame, clipped against each pair of its sides.
    const Mat4 to_local = glm::inverse(blocker.world);
    const Vec3 a = Vec3(to_local * Vec4(eye, 1.0f)) - blocker.centre;
    const Vec3 b = Vec3(to_local * Vec4(target, 1.0f)) - blocker.centre;
    // A target inside the box counts as hidden; one whose line only grazes a corner too.
    return segment_meets_box(a, b, -blocker.half, blocker.half);
}

Vec3 replay_look(const Vec3& car, const Vec3& car_forward, const Vec3& subject, bool far_side,
                 bool to_left) {
    const Vec3 forward = flat_direction(car_forward, {0.0f, 0.0f, 1.0f});
    // From the car toward the object: the car's side looks that way, over the car.
    const Vec3 toward_subject = flat_direction(subject - car, forward);
    const Vec3 along = far_side ? -toward_subject : toward_subject;
    const Vec3 across = glm::normalize(glm::cross(Vec3(0.0f, 1.0f, 0.0f), along));
    const Vec3 level = glm::normalize(along + (to_left ? kSideways : -kSideways) * across);
    const float down = glm::radians(kElevation);
    return glm::normalize(level * std::cos(down) - Vec3(0.0f, std::sin(down), 0.0f));
}

ReplayShot fit_shot(const std::vector<Vec3>& points, const Vec3& look, float fov_degrees,
                    float aspect, const ReplayWindow& window) {
    const Axes axes = axes_of(look);
    if (points.empty()) {
        return {-axes.forward, Vec3(0.0f)};
    }
    const float tan_y = std::tan(glm::radians(std::clamp(fov_degrees, 10.0f, 120.0f)) * 0.5f);
    const float tan_x = tan_y * std::max(aspect, 0.1f);
    // A point p in the camera's frame (px, py, pz), the eye at (ex, ey, ez) in the same frame:
    // in the picture where (px - ex) / (pz - ez) and (py - ey) / (pz - ez) fall within the
    // window's bounds. For a given depth ez each bound is a straight line in ex (or ey), so
    // the nearest eye that holds every point in both directions has a closed form.
    struct Span {
        float low;   // bound below the middle, as a slope (negative)
        float high;  // bound above the middle, as a slope (positive)
    };
    const Span sx{window.left * tan_x, window.right * tan_x};
    const Span sy{window.bottom * tan_y, window.top * tan_y};
    const float inf = std::numeric_limits<float>::infinity();
    float min_low_x = inf, max_high_x = -inf, min_low_y = inf, max_high_y = -inf;
    float nearest_depth = inf;
    for (const Vec3& p : points) {
        const float px = glm::dot(p, axes.right);
        const float py = glm::dot(p, axes.up);
        const float pz = glm::dot(p, axes.forward);
        min_low_x = std::min(min_low_x, px - sx.low * pz);
        max_high_x = std::max(max_high_x, px - sx.high * pz);
        min_low_y = std::min(min_low_y, py - sy.low * pz);
        max_high_y = std::max(max_high_y, py - sy.high * pz);
        nearest_depth = std::min(nearest_depth, pz);
    }
    // The deepest (nearest) eye the bounds of each direction allow, and room to the closest
    // point.
    const float ez_x = (min_low_x - max_high_x) / (sx.high - sx.low);
    const float ez_y = (min_low_y - max_high_y) / (sy.high - sy.low);
    const float ez = std::min({ez_x, ez_y, nearest_depth - kNearest});
    // Each direction's eye in the middle of the band it may stand in at that depth.
    const float ex = 0.5f * ((max_high_x + sx.high * ez) + (min_low_x + sx.low * ez));
    const float ey = 0.5f * ((max_high_y + sy.high * ez) + (min_low_y + sy.low * ez));
    ReplayShot shot;
    shot.eye = ex * axes.right + ey * axes.up + ez * axes.forward;
    shot.target = shot.eye + axes.forward;
    return shot;
}

Vec3 choose_replay_look(const WorldBox& car, const Vec3& car_forward, const WorldBox& subject,
                        float fov_degrees, float aspect, bool* far_side) {
    const Vec3 car_centre = car.world_centre();
    const Vec3 subject_centre = subject.world_centre();
    std::vector<Vec3> points;
    for (const WorldBox* box : {&car, &subject}) {
        const auto corners = box->corners();
        points.insert(points.end(), corners.begin(), corners.end());
    }
    for (bool far : {false, true}) {
        for (bool left : {true, false}) {
            const Vec3 look = replay_look(car_centre, car_forward, subject_centre, far, left);
            const ReplayShot shot = fit_shot(points, look, fov_degrees, aspect);
            if (!hides(shot.eye, subject_centre, car)) {
                if (far_side != nullptr) {
                    *far_side = far;
                }
                return look;
            }
        }
    }
    if (far_side != nullptr) {
        *far_side = true;
    }
    return replay_look(car_centre, car_forward, subject_centre, true, true);
}

float ReplayCamera::aspect() const {
    if (const UiSystem* ui = engine().system<UiSystem>()) {
        const Vec2 size = ui->screen_size();
        if (size.x > 0.0f && size.y > 0.0f) {
            return size.x / size.y;
        }
    }
    return 16.0f / 9.0f;
}

float ReplayCamera::field_of_view() const {
    const Camera* camera = game_object().get_component<Camera>();
    return camera != nullptr ? camera->field_of_view : 60.0f;
}

void ReplayCamera::aim(GameObject& car_object, GameObject* subject_object) {
    car = car_object.ref();
    subject = subject_object != nullptr ? subject_object->ref() : Ref<GameObject>();
    const WorldBox car_box = box_of(car_object, true);
    const Vec3 forward = car_object.transform().forward();
    has_subject_ = subject_object != nullptr;
    if (has_subject_) {
        // Of a long wall or kerb, the stretch by the car as it ended.
        subject_box_ =
            part_near(box_of(*subject_object, false), car_box.world_centre(), kPartReach);
    } else {
        // Without an object, the car and the way just ahead of it.
        subject_box_ = car_box;
        subject_box_.centre += Vec3(0.0f, 0.0f, car_box.half.z + 2.0f);
    }
    if (subject_object != nullptr && subject_object->get_component<LevelComplete>() != nullptr) {
        // The way into the bay: the car stands on the bay it is about, so it is seen from
        // behind as it drives in, the bay's far end beyond it.
        far_side_ = false;
        look_ =
            replay_look(car_box.world_centre(), forward, subject_box_.world_centre(), false, true);
    } else {
        look_ = choose_replay_look(car_box, forward, subject_box_, field_of_view(), aspect(),
                                   &far_side_);
    }
    late_update();
}

void ReplayCamera::late_update() {
    GameObject* car_object = car.get();
    if (car_object == nullptr) {
        return;
    }
    std::vector<Vec3> points;
    points.reserve(16);
    const auto car_corners = box_of(*car_object, true).corners();
    points.insert(points.end(), car_corners.begin(), car_corners.end());
    const auto subject_corners = subject_box_.corners();
    points.insert(points.end(), subject_corners.begin(), subject_corners.end());
    const ReplayShot shot = fit_shot(points, look_, field_of_view(), aspect());
    transform().set_position(shot.eye);
    transform().look_at(shot.target);
}

KB_REGISTER_COMPONENT(ReplayCamera) {
    c.field("car", &ReplayCamera::car).field("subject", &ReplayCamera::subject);
}

}  // namespace kb
