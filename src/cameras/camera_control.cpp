/*
 * Steers one camera object from two per-frame hooks. The update step turns a two-finger pinch into
 * a field of view, and the late step either keeps a held start pose or picks a view's height and
 * distance and eases the camera toward it. The easing keeps no state of its own: each frame starts
 * from the pose the last one left in the transform, so anything else that moves the camera also
 * shifts where the easing resumes.
 */
#include "cameras/camera_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace kb {

// Shared by every instance, so its value outlives a single camera; start() resets it.
bool CameraControl::TopCamera = false;

// The test against 180 relies on wrap_degrees giving 0 to 360. From 10 to 350 the difference is
// 340, which becomes -20, so half way is 0 rather than 180. The result is not wrapped again.
float lerp_heading(float from, float to, float fraction) {
    float delta = wrap_degrees(to - from);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return from + delta * std::clamp(fraction, 0.0f, 1.0f);
}

void CameraControl::start() {
    TopCamera = false;
    if (!target) {
        if (GameObject* player = engine().find_first_with_tag("Player")) {
            target = player->ref();
        }
    }
}

// The Camera component's value wins; the stored field only answers while there is none.
float CameraControl::field_of_view() const {
    const Camera* camera = get_component<Camera>();
    return camera != nullptr ? camera->field_of_view : fieldOfView;
}

void CameraControl::set_field_of_view(float degrees) {
    fieldOfView = degrees;
    if (Camera* camera = get_component<Camera>()) {
        camera->field_of_view = degrees;
    }
}

// Uses the local yaw, so the carrier's own heading in the world has no effect. Exactly 90 or 270
// degrees does not count as swung.
bool CameraControl::swung() const {
    if (!target || target->parent() == nullptr) {
        return false;
    }
    const float yaw = wrap_degrees(target->transform().local_euler_angles().y);
    return yaw > 90.0f && yaw < 270.0f;
}

void CameraControl::hold_start_pose(float seconds) {
    if (!target) {
        return;
    }
    // Any time of 0 or more means holding, which is why -1 ends the hold.
    holdUntil = engine().time().time() + static_cast<double>(seconds);
    holdTargetAt = target->transform().position();
}

void CameraControl::update() {
    const Input* input = engine().system<Input>();
    if (input == nullptr || input->touch_count() != 2) {
        return;
    }
    const Touch& a = input->touch(0);
    const Touch& b = input->touch(1);
    // Both fingers must be above the floor; one at exactly 400 rejects the pinch.
    if (!(a.position.y > kPinchFloor) || !(b.position.y > kPinchFloor)) {
        return;
    }
    // Subtracting each delta gives last frame's finger gap. Spreading from 200 to 250 pixels at
    // speed 0.1 changes the view by -5 degrees, which zooms in.
    const float before = glm::length((a.position - a.delta) - (b.position - b.delta));
    const float now = glm::length(a.position - b.position);
    set_field_of_view(std::clamp(field_of_view() + (before - now) * perspectiveZoomSpeed,
                                 kMinFieldOfView, kMaxFieldOfView));
}

void CameraControl::late_update() {
    if (!target) {
        return;  // nothing to follow: the scene gave no target and has no "Player"
    }
    if (holding()) {
        const Vec3 at = target->transform().position();
        if (TopCamera || swung() || engine().time().time() >= holdUntil ||
            glm::length(at - holdTargetAt) > kHoldSlack) {
            // Falls through, so following starts in this same frame.
            holdUntil = -1.0;
        } else {
            transform().look_at(at);
            return;
        }
    }
    float look_short = 0.0f;
    if (TopCamera) {
        height = static_cast<float>(topCameraHeight);
        // Both whole numbers must be set, otherwise a swung target gets the plain behind view with
        // no short aim.
        distance = static_cast<float>(topCameraDistance);
    } else if (reverseCameraHeight != 0 && reverseCameraDistance != 0 && swung()) {
        height = static_cast<float>(reverseCameraHeight);
        distance = static_cast<float>(reverseCameraDistance);
        look_short = reverseLookShort;
    } else {
        height = static_cast<float>(backCameraHeight);
        distance = static_cast<float>(backCameraDistance);
    }
    const float t = engine().time().delta_time();
    const Transform& followed = target->transform();
    const Vec3 target_position = followed.position();
    const float wanted_heading = followed.euler_angles().y;
    const float wanted_height = target_position.y + height;

    Transform& camera = transform();
    // At damping 3 and a 1/60 second frame the fraction is 0.05, so a 90 degree turn begins with a
    // 4.5 degree step.
    const float heading =
        lerp_heading(camera.euler_angles().y, wanted_heading, rotationDamping * t);
    // The clamp stops a long frame from overshooting: at damping 2, half a second or more lands
    // exactly on the wanted height.
    const float camera_height =
        glm::mix(camera.position().y, wanted_height, std::clamp(heightDamping * t, 0.0f, 1.0f));

    // Always exactly `distance` behind horizontally, along the eased heading; aimed at the
    // target, or short of it in the swung behind view.
    const Vec3 along = quat_from_euler({0.0f, heading, 0.0f}) * Vec3(0, 0, 1);
    Vec3 position = target_position - along * distance;
    position.y = camera_height;
    camera.set_position(position);
    // The aim point lies on the same horizontal line as the camera, so the eased heading survives
    // for the next frame as long as look_short stays below distance.
    camera.look_at(target_position - along * look_short);
}

KB_REGISTER_COMPONENT(CameraControl) {
    c.field("target", &CameraControl::target)
        .field("distance", &CameraControl::distance)
        .field("height", &CameraControl::height)
        .field("heightDamping", &CameraControl::heightDamping)
        .field("rotationDamping", &CameraControl::rotationDamping)
        .field("perspectiveZoomSpeed", &CameraControl::perspectiveZoomSpeed)
        .field("backCameraHeight", &CameraControl::backCameraHeight)
        .field("backCameraDistance", &CameraControl::backCameraDistance)
        .field("topCameraHeight", &CameraControl::topCameraHeight)
        .field("topCameraDistance", &CameraControl::topCameraDistance)
        .class_field("TopCamera", &CameraControl::TopCamera, false)
        .field("reverseCameraHeight", &CameraControl::reverseCameraHeight)
        .field("reverseCameraDistance", &CameraControl::reverseCameraDistance)
        .field("reverseLookShort", &CameraControl::reverseLookShort)
        .field("orthoZoomSpeed", &CameraControl::orthoZoomSpeed)
        .field("cameraPoint", &CameraControl::cameraPoint)
        .field("m_XSpeed", &CameraControl::m_XSpeed)
        .field(
            "fieldOfView",
            [](const CameraControl& cam) { return field_to_text(cam.field_of_view()); },
            [](CameraControl& cam, const std::string& text) {
                // Goes through the setter so that a Camera already on the object changes too.
                cam.set_field_of_view(parse_float_text(text));
            });
}

}  // namespace kb
