/*
 * Joins a RigidBody component to its body in the physics world. The component keeps the settings
 * itself, so they can be changed at any time; once a record exists, setters pass the change on
 * through the world. Velocities live in the Bullet body while there is one and in the pending
 * fields before that. Enabling adds the body to the engine's PhysicsWorld, and disabling or
 * destruction takes it out. Code here uses world_ without a check wherever record_ is set, so the
 * two must be set and cleared together.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_text.h"
#include "engine/core/log.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/physics_world.h"

namespace kb {

namespace {

constexpr float kRadiansPerDegree = 0.0174532925f;

using physics_detail::to_bt;
using physics_detail::to_vec3;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Zero, negative, NaN and infinite masses all become 1 kg, so a body never starts with a mass that
// has no usable inverse.
RigidBody::RigidBody(float mass) : mass_(std::isfinite(mass) && mass > 0.0f ? mass : 1.0f) {}

RigidBody::~RigidBody() {
    // on_disable clears world_, so a body that was disabled first is not removed a second time
    // here.
    if (world_ != nullptr) {
        world_->impl().remove_body(*this);
    }
}

void RigidBody::set_mass(float kg) {
    // The finite test is needed as well as the sign test, because NaN <= 0 is false and would slip
    // past it. A refused mass leaves the old one and the simulated body as they were.
    if (!std::isfinite(kg) || kg <= 0.0f) {
        log_error("RigidBody on '" + name() + "': the mass must be above 0 kg, not " +
                  format_float(kg) + "; it stays " + format_float(mass_));
        return;
    }
    mass_ = kg;
    // A record can exist without a Bullet body, so both are tested. With no body yet, storing
    // mass_ is enough here.
    if (record_ != nullptr && record_->body) {
        world_->impl().body_shape_changed(*record_);
    }
}

Vec3 RigidBody::velocity() const {
    if (record_ != nullptr && record_->body) {
        return to_vec3(record_->body->getLinearVelocity());
    }
    return pending_velocity_;
}

void RigidBody::set_velocity(const Vec3& velocity) {
    if (!finite(velocity)) {
        log_error("RigidBody on '" + name() + "': ignored a velocity that is not a number");
        return;
    }
    // With a Bullet body present the velocity goes straight to it, or is dropped if the body is
    // kinematic; the pending value is not touched. Without one it is kept for later.
    if (record_ != nullptr && record_->body) {
        if (!kinematic_) {
            record_->body->setLinearVelocity(to_bt(velocity));
            // Setting a velocity in Bullet does not wake a sleeping body, so without this call a
            // resting body would stay put.
            record_->body->activate(true);
        }
        return;
    }
    pending_velocity_ = velocity;
}

Vec3 RigidBody::angular_velocity() const {
    if (record_ != nullptr && record_->body) {
        // Bullet works in radians per second and this interface in degrees, so a body turning at
        // 3.14159 rad/s reads as about 180. The pending value is already in degrees and is
        // returned as it is.
        return to_vec3(record_->body->getAngularVelocity()) / kRadiansPerDegree;
    }
    return pending_angular_velocity_;
}

void RigidBody::set_angular_velocity(const Vec3& degrees_per_second) {
    if (!finite(degrees_per_second)) {
        log_error("RigidBody on '" + name() +
                  "': ignored an angular velocity that is not a number");
        return;
    }
    if (record_ != nullptr && record_->body) {
        // A frozen body ignores a spin set from outside, just as a kinematic one does.
        if (!kinematic_ && !freeze_rotation_) {
            record_->body->setAngularVelocity(to_bt(degrees_per_second) * kRadiansPerDegree);
            record_->body->activate(true);
        }
        return;
    }
    pending_angular_velocity_ = degrees_per_second;
}

Vec3 RigidBody::point_velocity(const Vec3& world_point) const {
    if (record_ != nullptr && record_->body) {
        const btRigidBody& body = *record_->body;
        // Bullet wants the point relative to the centre of mass, in world axes. The result is the
        // linear velocity plus spin x offset, so at the centre of mass itself it equals
        // velocity().
        return to_vec3(
            body.getVelocityInLocalPoint(to_bt(world_point) - body.getCenterOfMassPosition()));
    }
    return pending_velocity_;
}

void RigidBody::set_kinematic(bool kinematic) {
    // Setting the same state again must do nothing, or a repeated call would wipe the pending
    // velocities below.
    if (kinematic_ == kinematic) {
        return;
    }
    kinematic_ = kinematic;
    if (record_ != nullptr) {
        world_->impl().kinematic_changed(*record_);
    } else {
        // With no record to update, a change in either direction drops the stored motion, so the
        // body later joins from rest.
        pending_velocity_ = Vec3(0.0f);
        pending_angular_velocity_ = Vec3(0.0f);
    }
}

void RigidBody::set_freeze_rotation(bool freeze) {
    freeze_rotation_ = freeze;
    if (record_ != nullptr) {
        world_->impl().apply_body_settings(*record_);
    }
}

void RigidBody::set_center_of_mass(const Vec3& local) {
    if (!finite(local)) {
        log_error("RigidBody on '" + name() + "': ignored a centre of mass that is not a number");
        return;
    }
    center_of_mass_ = local;
    if (record_ != nullptr) {
        // Goes through the shape update, as a new mass does, and not through apply_body_settings
        // as gravity, damping and frozen rotation do.
        world_->impl().body_shape_changed(*record_);
    }
}

Vec3 RigidBody::world_center_of_mass() const {
    if (record_ != nullptr && record_->body) {
        return to_vec3(record_->body->getCenterOfMassPosition());
    }
    // Without a Bullet body the point is worked out from the object's current transform.
    return transform().transform_point(center_of_mass_);
}

void RigidBody::set_use_gravity(bool use) {
    use_gravity_ = use;
    if (record_ != nullptr) {
        world_->impl().apply_body_settings(*record_);
    }
}

void RigidBody::set_linear_damping(float damping) {
    // NaN and infinity turn damping off instead of keeping the old value, unlike the velocity
    // setters, which ignore such input.
    linear_damping_ = std::isfinite(damping) ? damping : 0.0f;
    if (record_ != nullptr) {
        world_->impl().apply_body_settings(*record_);
    }
}

void RigidBody::set_angular_damping(float damping) {
    angular_damping_ = std::isfinite(damping) ? damping : 0.0f;
    if (record_ != nullptr) {
        world_->impl().apply_body_settings(*record_);
    }
}

void RigidBody::add_force(const Vec3& force) {
    // Forces, torques and impulses are not stored: with no Bullet body, on a kinematic body or
    // with a value that is not finite, the call does nothing and logs nothing.
    if (record_ != nullptr && record_->body && !kinematic_ && finite(force)) {
        record_->body->applyCentralForce(to_bt(force));
        record_->body->activate(true);
    }
}

void RigidBody::add_force_at_position(const Vec3& force, const Vec3& world_point) {
    if (record_ != nullptr && record_->body && !kinematic_ && finite(force) &&
        finite(world_point)) {
        btRigidBody& body = *record_->body;
        // The lever arm is measured from the centre of mass in world axes. A force of 10 N up,
        // applied 2 m along +x from it, adds a torque of 20 N·m about z.
        body.applyForce(to_bt(force), to_bt(world_point) - body.getCenterOfMassPosition());
        body.activate(true);
    }
}

void RigidBody::add_torque(const Vec3& torque) {
    if (record_ != nullptr && record_->body && !kinematic_ && finite(torque)) {
        record_->body->applyTorque(to_bt(torque));
        record_->body->activate(true);
    }
}

void RigidBody::add_impulse(const Vec3& impulse) {
    if (record_ != nullptr && record_->body && !kinematic_ && finite(impulse)) {
        record_->body->applyCentralImpulse(to_bt(impulse));
        record_->body->activate(true);
    }
}

bool RigidBody::is_sleeping() const {
    return record_ != nullptr && record_->body &&
           record_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wake_up() {
    if (record_ != nullptr && record_->body) {
        record_->body->activate(true);
    }
}

void RigidBody::on_enable() {
    // world_ is set before add_body runs, and the test keeps a body that already has a world from
    // being added twice. If the engine has no PhysicsWorld, the body stays out and its setters
    // keep working on the stored values.
    if (world_ == nullptr) {
        if (PhysicsWorld* world = engine().system<PhysicsWorld>()) {
            world_ = world;
            world->impl().add_body(*this);
        }
    }
}

void RigidBody::on_disable() {
    if (world_ != nullptr) {
        // Removal needs world_, so the pointer is cleared only afterwards; a later on_enable can
        // then add the body again.
        world_->impl().remove_body(*this);
        world_ = nullptr;
    }
}

KB_REGISTER_COMPONENT(RigidBody) {
    c.field(
         "mass", [](const RigidBody& b) { return field_to_text(b.mass()); },
         [](RigidBody& b, const std::string& t) { b.set_mass(parse_float_text(t)); })
        .field(
            "velocity", [](const RigidBody& b) { return field_to_text(b.velocity()); },
            [](RigidBody& b, const std::string& t) { b.set_velocity(parse_vec3_text(t)); })
        .field(
            "is_kinematic", [](const RigidBody& b) { return field_to_text(b.is_kinematic()); },
            [](RigidBody& b, const std::string& t) { b.set_kinematic(parse_bool_text(t)); })
        .field(
            "freeze_rotation",
            [](const RigidBody& b) { return field_to_text(b.freeze_rotation()); },
            [](RigidBody& b, const std::string& t) { b.set_freeze_rotation(parse_bool_text(t)); })
        .field(
            "center_of_mass", [](const RigidBody& b) { return field_to_text(b.center_of_mass()); },
            [](RigidBody& b, const std::string& t) { b.set_center_of_mass(parse_vec3_text(t)); });
}

}  // namespace kb
