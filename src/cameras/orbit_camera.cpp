/*
 * Keeps a yaw, a pitch and a distance round a target and builds the camera's pose from them. start
 * reads the three from the scene's pose; update changes them by touch and then calls
 * UpdatePosition, which clamps the pitch and writes the transform. m_OrbitSpeedDelayTime links the
 * two: update zeroes it when a touch begins or ends, UpdatePosition raises it toward 1, and it
 * scales every drag.
 */
#include "cameras/orbit_camera.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_system.h"

namespace kb {

// Takes off or adds one turn at most before clamping: with limits -20 and 70, 400 becomes 40 and
// stays, while 800 becomes 440 and ends at 70.
float OrbitCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    return std::clamp(angle, min, max);
}

bool OrbitCamera::inside(const Vec2& p) const {
    return p.x >= rectTouch.min.x && p.x < rectTouch.min.x + rectTouch.size.x &&
           p.y >= rectTouch.min.y && p.y < rectTouch.min.y + rectTouch.size.y;
}

void OrbitCamera::start() {
    game_object().set_parent(nullptr, true);
    const UiSystem* ui = engine().system<UiSystem>();
    const Vec2 screen = ui != nullptr ? ui->screen_size() : UiSystem::kReferenceSize;
    // On a screen 1000 pixels wide the region runs from 137 to 857; its height runs from 47% to
    // 101% of the screen, just past the edge.
    rectTouch.min = {0.137f * screen.x, 0.47f * screen.y};
    rectTouch.size = {0.72f * screen.x, 0.54f * screen.y};
    if (!m_Target) {
        if (GameObject* player = engine().find_first_with_tag("Player")) {
            m_Target = player->ref();
        }
    }
    if (!m_Target) {
        return;  // nothing to orbit: the camera stays where the scene put it
    }
    // The camera must face the target before its angles are read, or the first UpdatePosition
    // would swing it to another place.
    transform().look_at(m_Target->transform().position());
    const Vec3 angles = transform().euler_angles();
    m_X = angles.y;
    // A camera below its target looks up: its pitch reads just under 360, which means a
    // little below 0, not a steep look down.
    m_Y = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
    if (m_MaxDistance < m_MinDistance) {
        m_MaxDistance = m_MinDistance + 1.0f;
    }
    m_Distance = glm::length(transform().position() - m_Target->transform().position());
    // The pose is rewritten only when the distance was out of limits: 30 m with a maximum of 25 is
    // pulled in to 25.
    if (m_Distance < m_MinDistance) {
        m_Distance = m_MinDistance;
        UpdatePosition();
    } else if (m_Distance > m_MaxDistance) {
        m_Distance = m_MaxDistance;
        UpdatePosition();
    }
    if (RigidBody* body = get_component<RigidBody>()) {
        body->set_freeze_rotation(true);
    }
}

void OrbitCamera::update() {
    if (!m_Target) {
        return;
    }
    const Input* input = engine().system<Input>();
    const int touches = input != nullptr ? input->touch_count() : 0;
    bool pinched = false;
    // Only the second finger has to be inside the region; the first may rest anywhere.
    if (touches == 2 && inside(input->touch(1).position)) {
        pinched = true;
        for (int i = 0; i < input->touch_count(); ++i) {
            const Touch& t = input->touch(i);
            if (t.phase != TouchPhase::Moved && t.phase != TouchPhase::Stationary) {
                continue;
            }
            if (i == 0) {
                m_CurrTouch1 = t.position;
                m_LastTouch1 = t.position - t.delta;
            } else {
                m_CurrTouch2 = t.position;
                m_LastTouch2 = t.position - t.delta;
            }
        }
        m_CurrDist = glm::length(m_CurrTouch1 - m_CurrTouch2);
        m_LastDist = glm::length(m_LastTouch1 - m_LastTouch2);
        // Spreading fingers bring the camera closer: from 200 to 220 pixels apart the change is
        // -20, and at zoom speed 5 that is -20 * 5 * 0.01 = -1 m.
        float change = m_LastDist - m_CurrDist;
        if (m_ZoomInvert) {
            change = -change;
        }
        m_Distance += change * m_ZoomSpeed * 0.01f;
        if (m_Distance < m_MinDistance) {
            m_Distance = m_MinDistance;
        } else if (m_Distance > m_MaxDistance) {
            m_Distance = m_MaxDistance;
        }
    }
    if (!pinched && touches < 2) {
        m_CurrDist = 0.0f;
        m_LastDist = 0.0f;
    }
    // With no input system touches is 0, so input is not null here.
    if (touches == 1 && inside(input->touch(0).position)) {
        const Touch& t = input->touch(0);
        switch (t.phase) {
            case TouchPhase::Began:
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                // Each touch starts slow; at a multiplier of 2 the factor is back at 1 after half
                // a second.
                m_OrbitSpeedDelayTime = 0.0f;
                break;
            case TouchPhase::Moved:
                // At full ease and the default speeds, 10 pixels sideways turn 20 degrees and 10
                // pixels up lower the pitch by 9.6.
                m_X += m_OrbitSpeedDelayTime * (t.delta.x * m_XSpeed * 0.008f);
                m_Y -= m_OrbitSpeedDelayTime * (t.delta.y * m_YSpeed * 0.008f);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
    UpdatePosition();
}

void OrbitCamera::UpdatePosition() {
    m_OrbitSpeedDelayTime = std::min(
        m_OrbitSpeedDelayTime + engine().time().delta_time() * m_OrbitSpeedMultiplier, 1.0f);
    // Only the pitch is limited; the yaw may grow past a full turn.
    m_Y = ClampAngle(m_Y, m_YMinLimit, m_YMaxLimit);
    const Quat rotation = quat_from_euler({m_Y, m_X, 0.0f});
    // The camera backs off along its own -z, so its forward axis runs through the target.
    const Vec3 position =
        rotation * Vec3(0.0f, 0.0f, -m_Distance) + m_Target->transform().position();
    transform().set_position_and_rotation(position, rotation);
}

KB_REGISTER_COMPONENT(OrbitCamera) {
    c.field("m_Target", &OrbitCamera::m_Target)
        .field("m_MinDistance", &OrbitCamera::m_MinDistance)
        .field("m_MaxDistance", &OrbitCamera::m_MaxDistance)
        .field("m_XSpeed", &OrbitCamera::m_XSpeed)
        .field("m_YSpeed", &OrbitCamera::m_YSpeed)
        .field("m_ZoomSpeed", &OrbitCamera::m_ZoomSpeed)
        .field("m_ZoomInvert", &OrbitCamera::m_ZoomInvert)
        .field("m_YMinLimit", &OrbitCamera::m_YMinLimit)
        .field("m_YMaxLimit", &OrbitCamera::m_YMaxLimit)
        .field("m_OrbitSpeedMultiplier", &OrbitCamera::m_OrbitSpeedMultiplier)
        .field("m_ZoomMethod", &OrbitCamera::m_ZoomMethod)
        .field("isOrbitTouch", &OrbitCamera::isOrbitTouch)
        .field("m_XInvert", &OrbitCamera::m_XInvert)
        .field("m_YInvert", &OrbitCamera::m_YInvert)
        .field("m_Distance", [](const OrbitCamera& o) { return field_to_text(o.distance()); })
        .field("m_X", [](const OrbitCamera& o) { return field_to_text(o.yaw()); })
        .field("m_Y", [](const OrbitCamera& o) { return field_to_text(o.pitch()); })
        .field("m_OrbitSpeedDelayTime",
               [](const OrbitCamera& o) { return field_to_text(o.ease_in()); });
}

}  // namespace kb
