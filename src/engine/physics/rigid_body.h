#pragma once
// A rigid body: makes its object (and the colliders on it and below it) move under gravity,
// contacts and forces. Physics writes the object's world pose after every step; a pose set
// by game code (placing the car at a level's start) moves the body there.
//
// Kinematic: the body stays exactly where it is (or where game code puts it), has no
// velocity, and pushes dynamic bodies without being pushed. Clearing the flag lets it move
// again, from rest.
//
// Units: kg, m/s, degrees per second for angular velocity, N, N·m, N·s.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class PhysicsWorld;

namespace physics_detail {
struct BodyRecord;
struct WorldImpl;
}  // namespace physics_detail

class RigidBody : public Component {
    KB_COMPONENT(RigidBody)
  public:
    RigidBody() = default;
    // A mass that is not above zero is taken as 1 kg.
    explicit RigidBody(float mass);
    ~RigidBody() override;

    float mass() const { return mass_; }
    void set_mass(float kg);

    // Velocity of the centre of mass.
    Vec3 velocity() const;
    void set_velocity(const Vec3& velocity);
    // Degrees per second about each world axis.
    Vec3 angular_velocity() const;
    void set_angular_velocity(const Vec3& degrees_per_second);
    // Velocity of a world point moving with the body.
    Vec3 point_velocity(const Vec3& world_point) const;

    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool kinematic);

    // Frozen rotation: contacts and forces never turn the body.
    bool freeze_rotation() const { return freeze_rotation_; }
    void set_freeze_rotation(bool freeze);

    // Centre of mass in the object's local space (m); the inertia is the colliders' box.
    const Vec3& center_of_mass() const { return center_of_mass_; }
    void set_center_of_mass(const Vec3& local);
    Vec3 world_center_of_mass() const;

    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool use);
    // Fraction of the velocity lost per second (0 none, 1 all).
    float linear_damping() const { return linear_damping_; }
    void set_linear_damping(float damping);
    float angular_damping() const { return angular_damping_; }
    void set_angular_damping(float damping);

    // Force (N) or torque (N·m) acting through the next physics step only; impulses (N·s)
    // change the velocity at once. A force at a world point also turns the body.
    void add_force(const Vec3& force);
    void add_force_at_position(const Vec3& force, const Vec3& world_point);
    void add_torque(const Vec3& torque);
    void add_impulse(const Vec3& impulse);

    // Resting bodies sleep until something touches or moves them.
    bool is_sleeping() const;
    void wake_up();

    void on_enable() override;
    void on_disable() override;

  private:
    friend struct physics_detail::WorldImpl;

    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool freeze_rotation_ = false;
    bool use_gravity_ = true;
    float linear_damping_ = 0.0f;
    float angular_damping_ = 0.05f;
    Vec3 center_of_mass_{0.0f};
    // Kept for a body not yet in a world, handed over when it joins one.
    Vec3 pending_velocity_{0.0f};
    Vec3 pending_angular_velocity_{0.0f};
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRecord* record_ = nullptr;
};

}  // namespace kb
