/*
 * Ties a car's root object to its rigid body and four wheel slots. The body is looked up on each
 * call and not stored, so adding or removing it later is noticed. Wheels are held through Ref, and
 * a slot that yields null is skipped when they are listed.
 */
#include "engine/physics/vehicle.h"

#include <stdexcept>

#include "engine/core/field_text.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace kb {

RigidBody* Vehicle::find_rigid_body() const {
    return get_component<RigidBody>();
}

RigidBody& Vehicle::rigid_body() const {
    RigidBody* body = find_rigid_body();
    if (body == nullptr) {
        throw std::logic_error("the vehicle '" + name() + "' has no RigidBody on its object");
    }
    return *body;
}

WheelCollider* Vehicle::wheel(WheelSlot slot) const {
    return wheels_[static_cast<std::size_t>(slot)].get();
}

void Vehicle::set_wheel(WheelSlot slot, WheelCollider& wheel) {
    // shared_from_this needs the wheel to be owned by a shared_ptr already; a wheel on the stack
    // would throw here.
    wheels_[static_cast<std::size_t>(slot)] =
        Ref<WheelCollider>(std::static_pointer_cast<WheelCollider>(wheel.shared_from_this()));
}

std::vector<WheelCollider*> Vehicle::wheels() const {
    std::vector<WheelCollider*> out;
    for (const auto& w : wheels_) {
        if (WheelCollider* wheel = w.get()) {
            out.push_back(wheel);
        }
    }
    return out;
}

float Vehicle::speed_kmh() const {
    const RigidBody* body = find_rigid_body();
    // 3.6 turns m/s into km/h, so 10 m/s reads 36. This is the full length of the velocity,
    // falling and sliding included.
    return body != nullptr ? glm::length(body->velocity()) * 3.6f : 0.0f;
}

float Vehicle::forward_speed() const {
    const RigidBody* body = find_rigid_body();
    // Signed: reversing gives a negative speed, and a purely sideways slide gives 0.
    return body != nullptr ? glm::dot(body->velocity(), transform().forward()) : 0.0f;
}

KB_REGISTER_COMPONENT(Vehicle) {
    c.field("speed_kmh", [](const Vehicle& v) { return field_to_text(v.speed_kmh()); });
}

}  // namespace kb
