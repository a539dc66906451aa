/*
 * Pushes the object's transform away after the frame's ordinary updates and takes exactly that
 * push back in the next update, so the pushes never add up. offset_ carries the amount between the
 * two.
 */
#include "cameras/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace kb {

void CameraShake::Shake() {
    // Another hit only refills the time; phase_ runs on, so the wobble does not restart.
    left_ = duration;
}

void CameraShake::update() {
    Transform& t = transform();
    t.set_position(t.position() - offset_);
    // Once the shake is over, later frames must subtract nothing.
    offset_ = Vec3(0.0f);
}

void CameraShake::late_update() {
    if (left_ <= 0.0f) {
        return;
    }
    const float dt = engine().time().delta_time();
    left_ = std::max(0.0f, left_ - dt);
    phase_ += dt;
    // Two unrelated quick wobbles per axis, fading linearly to nothing.
    const float fade = duration > 0.0f ? left_ / duration : 0.0f;
    const float a = amplitude * fade;
    offset_ =
        a * Vec3(std::sin(phase_ * 53.0f) * 0.8f + std::sin(phase_ * 31.0f) * 0.2f,
                 std::sin(phase_ * 47.0f + 1.3f) * 0.7f, std::sin(phase_ * 41.0f + 2.1f) * 0.5f);
    Transform& t = transform();
    t.set_position(t.position() + offset_);
}

KB_REGISTER_COMPONENT(CameraShake) {
    c.op("Shake", &CameraShake::Shake)
        .field("duration", &CameraShake::duration)
        .field("amplitude", &CameraShake::amplitude);
}

}  // namespace kb
