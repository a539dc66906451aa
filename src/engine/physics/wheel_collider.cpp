/*
 * Adds a wheel to the physics world while it is enabled and turns its stored state into values for
 * game code and wheel meshes. Spin, contact and pose are kept in fields that the readers here only
 * convert or copy, so they can be called between steps.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_text.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/physics_world.h"

namespace kb {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

WheelCollider::~WheelCollider() {
    if (world_ != nullptr) {
        world_->impl().remove_wheel(*this);
    }
}

float WheelCollider::rpm() const {
    // One turn per second is 6.283 rad/s, which comes out as 60 rpm.
    return spin_ * 60.0f / kTwoPi;
}

float WheelCollider::spin_angle() const {
    const float degrees = spin_angle_ * 360.0f / kTwoPi;
    // Moves a backward angle into the positive range: -90 becomes 270. One added turn is enough
    // only while spin_angle_ stays within a turn of zero.
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

bool WheelCollider::ground_hit(WheelHit& out) const {
    // In the air, out keeps whatever the caller had in it.
    if (!grounded_) {
        return false;
    }
    out = hit_;
    return true;
}

void WheelCollider::world_pose(Vec3& position, Quat& rotation) const {
    position = centre_;
    // Read from right to left: spin about the axle, then steer about the up axis, then the body's
    // rotation. Swapping spin and steer would make the steering axis roll with the tyre.
    rotation =
        glm::normalize(body_rotation_ * glm::angleAxis(glm::radians(steer_angle), Vec3(0, 1, 0)) *
                       glm::angleAxis(spin_angle_, Vec3(1, 0, 0)));
}

float WheelCollider::inertia() const {
    // Solid disc, m r² / 2: 20 kg at 0.34 m gives about 1.16. The lower limits keep the result
    // above zero for a tiny mass or radius.
    return std::max(0.5f * std::max(mass, 0.1f) * radius * radius, 1e-3f);
}

void WheelCollider::on_enable() {
    // Takes the object's own pose first, so world_pose has a sensible answer before any step has
    // run.
    centre_ = transform().position();
    body_rotation_ = transform().rotation();
    if (world_ == nullptr) {
        if (PhysicsWorld* world = engine().system<PhysicsWorld>()) {
            world_ = world;
            world->impl().add_wheel(*this);
        }
    }
}

void WheelCollider::on_disable() {
    if (world_ != nullptr) {
        // The world must let go of the wheel before the pointer is cleared, which also stops the
        // destructor from removing it again.
        world_->impl().remove_wheel(*this);
        world_ = nullptr;
    }
}

KB_REGISTER_COMPONENT(WheelCollider) {
    c.field("motor_torque", &WheelCollider::motor_torque)
        .field("brake_torque", &WheelCollider::brake_torque)
        .field("steer_angle", &WheelCollider::steer_angle)
        .field("radius", &WheelCollider::radius)
        .field("mass", &WheelCollider::mass)
        .field("suspension_travel", &WheelCollider::suspension_travel)
        .field("suspension_rest_length", &WheelCollider::suspension_rest_length)
        .field("spring", &WheelCollider::spring)
        .field("damper", &WheelCollider::damper)
        .field("rolling_resistance", &WheelCollider::rolling_resistance)
        .field("max_drive_power", &WheelCollider::max_drive_power)
        .field("rpm", [](const WheelCollider& w) { return field_to_text(w.rpm()); })
        .field("is_grounded",
               [](const WheelCollider& w) { return field_to_text(w.is_grounded()); });
}

}  // namespace kb
