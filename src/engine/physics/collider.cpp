/*
 * Ties a collider's lifetime and settings to the physics world. While world_ is set the collider
 * is registered and setters pass changes on; while it is null they only store values, which
 * shape() and the getters supply later.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace kb {

// Covers destruction while still registered; after on_disable world_ is null, so nothing is
// removed twice.
Collider::~Collider() {
    if (world_ != nullptr) {
        world_->impl().remove_collider(*this);
    }
}

void Collider::set_trigger(bool trigger) {
    if (trigger_ != trigger) {
        trigger_ = trigger;
        shape_changed();
    }
}

void Collider::set_center(const Vec3& center) {
    center_ = center;
    shape_changed();
}

void Collider::set_friction(float friction) {
    // NaN and infinity both become 0, and so does a negative value.
    friction_ = std::isfinite(friction) ? std::max(friction, 0.0f) : 0.0f;
    shape_changed();
}

void Collider::set_bounciness(float bounciness) {
    bounciness_ = std::isfinite(bounciness) ? std::clamp(bounciness, 0.0f, 1.0f) : 0.0f;
    shape_changed();
}

RigidBody* Collider::attached_rigid_body() const {
    // A registered collider answers from its record, where no owner means static scenery;
    // otherwise the nearest body is searched for from its own object upward.
    if (record_ != nullptr) {
        return record_->owner != nullptr ? record_->owner->component : nullptr;
    }
    for (const GameObject* p = &game_object(); p != nullptr; p = p->parent()) {
        if (RigidBody* body = p->get_component<RigidBody>()) {
            return body;
        }
    }
    return nullptr;
}

void Collider::shape_changed() {
    if (world_ != nullptr) {
        world_->impl().collider_changed(*this);
    }
}

void Collider::on_enable() {
    // A repeated enable does not register twice, and without a physics world the collider stays
    // unregistered.
    if (world_ == nullptr) {
        if (PhysicsWorld* world = engine().system<PhysicsWorld>()) {
            world_ = world;
            world->impl().add_collider(*this);
        }
    }
}

void Collider::on_disable() {
    if (world_ != nullptr) {
        world_->impl().remove_collider(*this);
        world_ = nullptr;
    }
}

}  // namespace kb
