#include "level_play/replay_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"

namespace kb {

namespace {

constexpr float kElevation = 28.0f;  // degrees above the ground the camera looks down from
constexpr float kSideways = 0.45f;   // how far to one side of straight behind the car
constexpr float kMargin = 1.35f;     // room round the pair in the picture
constexpr float kNearest = 5.0f;     // m, the camera never comes closer than this

Vec3 flat(const Vec3& v) {
    return {v.x, 0.0f, v.z};
}

Vec3 flat_direction(const Vec3& v, const Vec3& fallback) {
    const Vec3 f = flat(v);
    const float length = glm::length(f);
    return length > 1e-4f ? f / length : fallback;
}

// The centre of a box collider in the world, or the object's position without one.
Vec3 centre_of(const GameObject& object) {
    if (const BoxCollider* box = object.get_component<BoxCollider>()) {
        return Vec3(object.transform().world_matrix() * Vec4(box->center(), 1.0f));
    }
    return object.transform().position();
}

}  // namespace

bool hides(const Vec3& eye, const Vec3& target, const Vec3& blocker, float radius) {
    const Vec3 line = target - eye;
    const float length2 = glm::dot(line, line);
    if (length2 < 1e-8f) {
        return false;
    }
    const float t = glm::dot(blocker - eye, line) / length2;
    if (t <= 0.0f || t >= 1.0f) {
        return false;  // not between the two
    }
    return glm::length(eye + t * line - blocker) < radius;
}

ReplayShot frame_replay(const Vec3& car, float car_radius, const Vec3& car_forward,
                        const Vec3& subject, float subject_radius, float fov_degrees,
                        bool far_side) {
    const Vec3 forward = flat_direction(car_forward, {0.0f, 0.0f, 1.0f});
    // From the object toward the car: the near side is behind the car, seen from the object.
    const Vec3 toward_car = flat_direction(car - subject, -forward);
    const Vec3 across = glm::normalize(glm::cross(Vec3(0.0f, 1.0f, 0.0f), toward_car));
    const Vec3 back = far_side ? -toward_car : toward_car;
    const Vec3 heading = glm::normalize(back + kSideways * across);

    const Vec3 middle = (car + subject) * 0.5f;
    const float span = glm::length(flat(subject - car)) + car_radius + subject_radius;
    const float half_fov = glm::radians(std::clamp(fov_degrees, 10.0f, 120.0f)) * 0.5f;
    const float distance = std::max(kNearest, kMargin * 0.5f * span / std::tan(half_fov));
    const float up = glm::radians(kElevation);
    ReplayShot shot;
    shot.target = {middle.x, std::max(car.y, subject.y) * 0.5f + 0.3f, middle.z};
    shot.eye = shot.target + heading * (distance * std::cos(up)) +
               Vec3(0.0f, distance * std::sin(up), 0.0f);
    return shot;
}

bool replay_needs_far_side(const Vec3& car, float car_radius, const Vec3& car_forward,
                           const Vec3& subject, float subject_radius, float fov_degrees) {
    const ReplayShot near =
        frame_replay(car, car_radius, car_forward, subject, subject_radius, fov_degrees, false);
    return hides(near.eye, subject, car, car_radius);
}

float footprint_radius(const GameObject& object) {
    if (const BoxCollider* box = object.get_component<BoxCollider>()) {
        const Vec3 size = box->size() * object.transform().local_scale();
        return 0.5f * std::hypot(size.x, size.z);
    }
    return 0.5f;
}

void ReplayCamera::aim(GameObject& car_object, GameObject* subject_object) {
    car = car_object.ref();
    subject = subject_object != nullptr ? subject_object->ref() : Ref<GameObject>();
    far_side_ = false;
    if (subject_object != nullptr) {
        const Camera* camera = game_object().get_component<Camera>();
        far_side_ = replay_needs_far_side(
            centre_of(car_object), footprint_radius(car_object), car_object.transform().forward(),
            centre_of(*subject_object), footprint_radius(*subject_object),
            camera != nullptr ? camera->field_of_view : 60.0f);
    }
    late_update();
}

void ReplayCamera::late_update() {
    GameObject* car_object = car.get();
    if (car_object == nullptr) {
        return;
    }
    const Vec3 car_centre = centre_of(*car_object);
    const Vec3 forward = car_object->transform().forward();
    // Without an object, a shot of the car alone from behind.
    GameObject* subject_object = subject.get();
    const Vec3 other =
        subject_object != nullptr ? centre_of(*subject_object) : car_centre + forward * 3.0f;
    const float other_radius = subject_object != nullptr ? footprint_radius(*subject_object) : 0.5f;
    const Camera* camera = game_object().get_component<Camera>();
    const ReplayShot shot =
        frame_replay(car_centre, footprint_radius(*car_object), forward, other, other_radius,
                     camera != nullptr ? camera->field_of_view : 60.0f, far_side_);
    transform().set_position(shot.eye);
    transform().look_at(shot.target);
}

KB_REGISTER_COMPONENT(ReplayCamera) {
    c.field("car", &ReplayCamera::car).field("subject", &ReplayCamera::subject);
}

}  // namespace kb
