#pragma once
// A wheel of a car: a suspension with a spinning tyre under the nearest rigid body at or
// above its object. Each physics step it sweeps a sphere of its radius down its travel to
// find the ground, pushes the body up with its spring and damper, and drives, brakes and
// steers it through tyre forces from its slip curves, capped by friction x load.
//
// The wheel spins for real: motor torque spins it up, brake torque slows it (and locks it
// when stronger than what stopping it needs), and the ground turns it as it rolls, so rpm()
// is the tyre's true rotation speed. At walking pace with no motor torque on any wheel of
// the car, the tyres hold the car still (within friction x load), so a parked car neither
// creeps down a slope nor jitters.
//
// The wheel's object marks the top of the suspension travel; its axes are the body's.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/physics/wheel_settings.h"

namespace kb {

class Collider;
class PhysicsWorld;

namespace physics_detail {
struct WheelRecord;
struct WorldImpl;
class VehicleSolver;
}  // namespace physics_detail

// Where and how a wheel touches the ground.
struct WheelHit {
    Vec3 point{0.0f};  // contact point (m)
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec3 forward_dir{0.0f, 0.0f, 1.0f};  // rolling direction in the ground plane
    Vec3 sideways_dir{1.0f, 0.0f, 0.0f};
    float force = 0.0f;          // suspension load (N)
    float forward_slip = 0.0f;   // slip ratio: + spinning, - locking
    float sideways_slip = 0.0f;  // slip angle (degrees)
    Ref<Collider> collider;      // what it stands on
};

class WheelCollider : public Component, public WheelSettings {
    KB_COMPONENT(WheelCollider)
  public:
    WheelCollider() = default;
    explicit WheelCollider(const WheelSettings& settings) : WheelSettings(settings) {}
    ~WheelCollider() override;

    // Driver inputs, read every physics step.
    float motor_torque = 0.0f;  // N·m, positive drives forward
    float brake_torque = 0.0f;  // N·m, only ever slows the wheel
    float steer_angle = 0.0f;   // degrees about the body's up axis, positive turns right

    void apply(const WheelSettings& settings) { static_cast<WheelSettings&>(*this) = settings; }

    // Revolutions per minute, positive rolling forward.
    float rpm() const;
    // Spin in radians per second and the accumulated spin angle (degrees, 0 to 360) for
    // turning a wheel mesh.
    float angular_velocity() const { return spin_; }
    float spin_angle() const;
    bool is_grounded() const { return grounded_; }
    // The ground contact of the last physics step; false in the air.
    bool ground_hit(WheelHit& out) const;
    // Distance from the top of the travel to the wheel centre (m).
    float suspension_length() const { return suspension_length_; }
    // The wheel centre and orientation (steer and spin) in the world, for a wheel mesh.
    void world_pose(Vec3& position, Quat& rotation) const;
    // Spin inertia (kg·m²).
    float inertia() const;

    void on_enable() override;
    void on_disable() override;

  private:
    friend struct physics_detail::WorldImpl;
    friend class physics_detail::VehicleSolver;

    float spin_ = 0.0f;        // rad/s
    float spin_angle_ = 0.0f;  // rad, wrapped
    float suspension_length_ = 0.0f;
    bool grounded_ = false;
    WheelHit hit_;
    const Collider* hit_collider_ = nullptr;  // what hit_.collider was made from
    Vec3 centre_{0.0f};                       // world wheel centre of the last step
    Quat body_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    PhysicsWorld* world_ = nullptr;
    physics_detail::WheelRecord* record_ = nullptr;
};

}  // namespace kb
