/*
 * Forwards the public physics interface to a WorldImpl that holds the Bullet world, the body
 * records, the vehicles, the last contacts and the timings. Steps and queries pass straight
 * through to it, which keeps Bullet types out of the public header. Setting gravity does more,
 * since it also has to reach the bodies.
 */
#include "engine/physics/physics_world.h"

#include "engine/core/engine.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world_impl.h"

namespace kb {

PhysicsWorld::PhysicsWorld(Engine& engine)
    : impl_(std::make_unique<physics_detail::WorldImpl>(engine)) {
    // Objects made before the world was added are already live: take them in now.
    impl_->adopt_live_components(*this);
}

// Defaulted here and not in the header, because unique_ptr can only delete WorldImpl where its
// full definition is known.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physics_step(float dt) {
    impl_->step(dt);
}

Vec3 PhysicsWorld::gravity() const {
    return physics_detail::to_vec3(impl_->world.getGravity());
}

void PhysicsWorld::set_gravity(const Vec3& gravity) {
    impl_->world.setGravity(physics_detail::to_bt(gravity));
    // Bullet keeps a gravity value on each body as well as on the world, so every body has its
    // settings applied again, after the world holds the new value.
    for (const auto& b : impl_->bodies) {
        impl_->apply_body_settings(*b);
    }
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                float max_distance,
                                                const QueryFilter& filter) const {
    return impl_->raycast(origin, direction, max_distance, filter);
}

std::optional<RaycastHit> PhysicsWorld::sphere_cast(const Vec3& origin, float radius,
                                                    const Vec3& direction, float max_distance,
                                                    const QueryFilter& filter) const {
    return impl_->sphere_cast(origin, radius, direction, max_distance, filter);
}

const std::vector<ContactPoint>& PhysicsWorld::debug_contacts() const {
    return impl_->debug_contacts;
}

long PhysicsWorld::step_count() const {
    return impl_->steps;
}

void PhysicsWorld::set_measuring(bool on) {
    impl_->measuring = on;
}

void PhysicsWorld::set_general_wheel_sweeps(bool on) {
    impl_->vehicles.set_general_sweeps(on);
}

const PhysicsWorld::Timings& PhysicsWorld::timings() const {
    return impl_->timings;
}

void PhysicsWorld::reset_timings() {
    // A fresh Timings sets the step count and the three durations back to zero together.
    impl_->timings = Timings{};
}

Engine& PhysicsWorld::engine() const {
    return impl_->engine;
}

}  // namespace kb
