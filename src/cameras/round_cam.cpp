/*
 * Circles the camera round a target from a yaw x, a pitch y and a fixed distance. Interface events
 * decide whether a drag is on and keep that in isDrag, which every instance shares. late_update
 * then takes one source of turning, the drag first, else the stick, else the camera's own turn,
 * and place writes the pose. After a long drag a repeated StartCounting call ends it a moment
 * later.
 */
#include "cameras/round_cam.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_system.h"

namespace kb {

// Class-wide values outlive a scene change, so start clears isDrag before the camera is used
// again.
bool roundCam::isDrag = false;
bool roundCam::isMousePressed = false;

float roundCam::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    return std::clamp(angle, min, max);
}

void roundCam::start() {
    isDrag = false;
    const Vec3 angles = transform().euler_angles();
    x = angles.y;
    // Angles read back in [0, 360): a camera pitched 10 degrees up reads 350, which is -10.
    y = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
    if (RigidBody* body = get_component<RigidBody>()) {
        body->set_freeze_rotation(true);
    }
    listen_ui_events(*this);
    // Placing at once gives the right view before the first late_update.
    if (target) {
        place();
    }
}

bool roundCam::mobile_with_touches(int count) const {
    const Input* input = engine().system<Input>();
    return input != nullptr && input->is_mobile() && input->touch_count() >= count;
}

void roundCam::update() {
    // A second finger ends the drag even on a frame that brings no event.
    if (mobile_with_touches(2)) {
        isDrag = false;
    }
}

Vec3 roundCam::pointer_position(const UiEvent& event) const {
    const Input* input = engine().system<Input>();
    if (input == nullptr) {
        return Vec3(event.position, 0.0f);
    }
    if (input->is_mobile()) {
        // The first current touch; with none left, where the event itself happened.
        const Vec2 p = input->touch_count() > 0 ? input->touch(0).position : event.position;
        return Vec3(p, 0.0f);
    }
    return Vec3(input->mouse_position(), 0.0f);
}

void roundCam::on_ui_event(const UiEvent& event) {
    if (mobile_with_touches(2)) {
        isDrag = false;
    }
    switch (event.type) {
        case UiEventType::PointerDown:
            mouseDownPosition = pointer_position(event);
            isMousePressed = true;
            break;
        case UiEventType::Drag:
            // A count still running from an earlier release would otherwise end this new drag.
            cancel_invoke("StartCounting");
            counter = 0.0f;
            isDrag = true;
            break;
        case UiEventType::PointerUp:
            isMousePressed = false;
            mouseUpPosition = pointer_position(event);
            xMouseMoved = std::fabs(mouseUpPosition.x - mouseDownPosition.x);
            yMouseMoved = std::fabs(mouseUpPosition.y - mouseDownPosition.y);
            // Falling short on either axis is enough to stop at once: a move of 40 by 3 ends here,
            // one of 40 by 6 lingers.
            if (xMouseMoved < kDragThreshold || yMouseMoved < kDragThreshold) {
                isDrag = false;
            } else {
                // One counting step at a time, however many releases come in.
                cancel_invoke("StartCounting");
                invoke_repeating("StartCounting", kCountingInterval, kCountingInterval);
            }
            break;
    }
}

// Each call adds one frame's time: at 60 frames a second that is about 0.017, so the first call
// ends the drag; at 144 it takes two. A Drag event cancels the repeats and zeroes the counter.
void roundCam::StartCounting() {
    counter += engine().time().delta_time();
    if (counter > 0.01f) {
        isDrag = false;
    }
}

Vec2 roundCam::drag_movement() const {
    const Input* input = engine().system<Input>();
    if (input == nullptr) {
        return Vec2(0.0f);
    }
    if (input->is_mobile()) {
        // Just after a long drag ends no finger is left: then there is no movement.
        return input->touch_count() > 0 ? input->touch(0).delta : Vec2(0.0f);
    }
    return {input->axis("Mouse X"), input->axis("Mouse Y")};
}

Vec2 roundCam::right_stick() const {
    const Input* input = engine().system<Input>();
    if (input == nullptr) {
        return Vec2(0.0f);
    }
    const Vec2 stick{input->pad_axis("rightx"), -input->pad_axis("righty")};  // y read up
    // The dead zone is round, not per axis: 0.15 on both axes has length 0.21 and counts. The
    // value is passed on unscaled.
    return glm::length(stick) > kStickDeadZone ? stick : Vec2(0.0f);
}

void roundCam::late_update() {
    if (!target) {
        return;
    }
    if (isDrag) {
        const Vec2 d = drag_movement();
        const Input* input = engine().system<Input>();
        if (input != nullptr && input->is_mobile()) {
            // Drag movement is already one frame's worth, so no frame time enters. At the default
            // speeds 10 pixels of a finger turn 20 degrees, and a mouse axis of 1 turns 5.
            x += d.x * xSpeed * 0.008f;
            y += d.y * ySpeed * -0.008f;
        } else {
            x += d.x * xSpeed * 0.02f;
            y -= d.y * ySpeed * 0.02f;
        }
    } else if (const Vec2 stick = right_stick(); stick != Vec2(0.0f)) {
        // A pad's right stick turns the view as a drag does, at most kStickDegrees a second
        // at full push (the left stick and d-pad move the menus' focus); up looks from above.
        const float dt = engine().time().delta_time();
        // At the default speeds a full push gives 90 degrees a second of yaw and 90 * 120 / 250 =
        // 43.2 of pitch.
        x += stick.x * kStickDegrees * (xSpeed / 250.0f) * dt;
        y += stick.y * kStickDegrees * (ySpeed / 250.0f) * dt;
    } else {
        // A rotationSpeed of 1 at the default xSpeed is 5 degrees a second.
        x += rotationSpeed * (engine().time().delta_time() * xSpeed * 0.02f);
    }
    // The pitch is held within its limits before placing; the yaw runs on freely.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    place();
}

void roundCam::place() {
    rotation = quat_from_euler({y, x, 0.0f});
    // Backing off along the rotated -z keeps the target in the middle of the view.
    position = rotation * Vec3(0.0f, 0.0f, -distance) + target->transform().position();
    transform().set_rotation(rotation);
    transform().set_position(position);
}

KB_REGISTER_COMPONENT(roundCam) {
    c.op("StartCounting", &roundCam::StartCounting)
        .field("target", &roundCam::target)
        .field("distance", &roundCam::distance)
        .field("xSpeed", &roundCam::xSpeed)
        .field("ySpeed", &roundCam::ySpeed)
        .field("yMinLimit", &roundCam::yMinLimit)
        .field("yMaxLimit", &roundCam::yMaxLimit)
        .field("rotationSpeed", &roundCam::rotationSpeed)
        .field("x", [](const roundCam& cam) { return field_to_text(cam.yaw()); })
        .field("y", [](const roundCam& cam) { return field_to_text(cam.pitch()); })
        .class_field("isDrag", &roundCam::isDrag, false)
        .class_field("isMousePressed", &roundCam::isMousePressed, false);
}

}  // namespace kb
