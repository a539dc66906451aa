#include "engine/physics/bullet/vehicle_solver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/records.h"
#include "engine/physics/bullet/wheel_ground_query.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"

namespace kb::physics_detail {

namespace {

// Below this ground speed at every wheel (m/s), a car with no motor torque is held still.
constexpr float kHoldSpeed = 0.1f;
// Passes of the tyre solve; enough for four wheels to agree to a fraction of a mm/s.
constexpr int kIterations = 10;
// Faces steeper than this (the cosine of about 78 degrees from the suspension axis) are
// walls, which the car's body meets, not its tyres.
constexpr float kGroundDot = 0.2f;
// Slip ratios are measured against at least this speed (m/s), so that they mean something
// when starting off.
constexpr float kSlipSpeedFloor = 0.5f;
// The bump stop pushes a wheel back inside its travel by this fraction per step.
constexpr float kBumpRecovery = 0.2f;

constexpr float kTwoPi = 6.28318530718f;

float finite_or_zero(float x) {
    return std::isfinite(x) ? x : 0.0f;
}

}  // namespace

void VehicleSolver::stop_wheels(BodyRecord& record) {
    for (WheelRecord* w : record.wheels) {
        w->component->spin_ = 0.0f;
    }
}

VehicleSolver::Step::Step(BodyRecord& r, float step_dt)
    : record(r),
      body(*r.body),
      dt(step_dt),
      frame(body.getWorldTransform()),
      right(frame.getBasis().getColumn(0)),
      up(frame.getBasis().getColumn(1)),
      ahead(frame.getBasis().getColumn(2)),
      com(frame.getOrigin()),
      inv_mass(body.getInvMass()),
      inv_inertia(body.getInvInertiaTensorWorld()),
      linear_factor(body.getLinearFactor()),
      angular_factor(body.getAngularFactor()),
      v_start(body.getLinearVelocity()),
      w_start(body.getAngularVelocity()),
      // The tyres work on the velocity the body will have after this step's gravity and
      // forces, so that they can cancel it before it moves the body.
      v(v_start + body.getTotalForce() * linear_factor * (inv_mass * dt)),
      w(w_start + (inv_inertia * body.getTotalTorque()) * angular_factor * dt),
      v_predicted(v),
      w_predicted(w) {}

btVector3 VehicleSolver::Step::velocity_at(const Contact& c) const {
    return v + w.cross(c.arm) - c.ground_velocity;
}

void VehicleSolver::Step::apply(const btVector3& impulse, const btVector3& arm) {
    v += impulse * linear_factor * inv_mass;
    w += (inv_inertia * arm.cross(impulse * linear_factor)) * angular_factor;
}

float VehicleSolver::Step::inverse_mass_along(const btVector3& dir, const btVector3& arm,
                                              btVector3& angular) const {
    angular = (inv_inertia * arm.cross(dir * linear_factor)) * angular_factor;
    return (dir * linear_factor).dot(dir) * inv_mass + arm.cross(dir).dot(angular);
}

void VehicleSolver::update(btCollisionWorld& world, BodyRecord& record, float dt,
                           std::vector<ContactPoint>& debug) {
    KB_ASSERT_MSG(record.body != nullptr, "a body in the world has its backend body");
    KB_ASSERT_MSG(std::isfinite(dt), "the physics step is finite");
    btRigidBody& body = *record.body;
    if (body.isStaticOrKinematicObject() || record.wheels.empty() || dt <= 0.0f) {
        stop_wheels(record);
        return;
    }
    for (const WheelRecord* w : record.wheels) {
        KB_ASSERT_MSG(w->component != nullptr && w->owner == &record,
                      "a body's wheels are its own");
        KB_ASSERT_MSG(w->mount_known, "a wheel's mount is placed before the step");
    }
    contacts_.assign(record.wheels.size(), Contact{});
    Step s(record, dt);

    find_ground(world, s);
    push_springs(s);
    stop_at_bump_stops(s);
    s.hold = measure_tyres(s) && s.no_motor;
    if (s.hold) {
        grip_to_hold(s);
    }
    spin_wheels(s);
    solve_tyres(s);
    hand_over(s);
    report(s, debug);
}

// 1. Find the ground and push with the springs, all from the same state.
void VehicleSolver::find_ground(btCollisionWorld& world, Step& s) {
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        WheelCollider& wheel = *s.record.wheels[i]->component;
        Contact& c = contacts_[i];
        const float radius = std::max(wheel.radius, 0.05f);
        const float travel = std::max(wheel.suspension_travel, 0.01f);
        if (std::fabs(finite_or_zero(wheel.motor_torque)) > 1e-3f) {
            s.no_motor = false;
        }
        const btVector3 mount = s.frame * s.record.wheels[i]->mount;
        const btVector3 from = mount + s.up * radius;
        const btVector3 to = mount - s.up * travel;
        WheelGroundHit ground;
        if (general_sweeps_ ||
            !wheel_ground_query(world, &s.body, from, to, radius, s.up, kGroundDot, ground)) {
            general_wheel_sweep(world, &s.body, from, to, radius, s.up, kGroundDot, ground);
        }
        c.arm = to - s.com;
        c.length = travel;
        c.centre = to;
        if (!ground.hit) {
            continue;
        }
        c.grounded = true;
        s.any_grounded = true;
        c.centre = from.lerp(to, ground.fraction);
        c.length = (mount - c.centre).dot(s.up);
        c.arm = c.centre - s.com;
        c.point = ground.point;
        c.normal = ground.normal.fuzzyZero() ? s.up : ground.normal.normalized();
        c.ground_object = ground.object;
        c.ground_child = ground.triangle;
        if (const btRigidBody* g = btRigidBody::upcast(c.ground_object)) {
            c.ground_velocity = g->getVelocityInLocalPoint(c.point - g->getCenterOfMassPosition());
            if (!g->isStaticOrKinematicObject()) {
                c.ground = const_cast<btRigidBody*>(g);
            }
        }
        // The damper works on the velocity at the start of the step: on the predicted one it
        // would also resist this step's gravity and hold the car up off its springs.
        const btVector3 start = s.v_start + s.w_start.cross(c.arm) - c.ground_velocity;
        const float approach = start.dot(c.normal);  // negative while compressing
        const float spring =
            std::max(wheel.spring, 0.0f) * std::max(wheel.suspension_rest_length - c.length, 0.0f);
        c.load = std::max(spring - std::max(wheel.damper, 0.0f) * approach, 0.0f);
    }
}

void VehicleSolver::push_springs(Step& s) {
    for (Contact& c : contacts_) {
        if (c.grounded) {
            c.normal_impulse = c.load * s.dt;
            s.apply(c.normal * c.normal_impulse, c.arm);
        }
    }
}

// A wheel pressed past the top of its travel stops the body there.
void VehicleSolver::stop_at_bump_stops(Step& s) {
    for (Contact& c : contacts_) {
        if (!c.grounded || c.length >= 0.0f) {
            continue;
        }
        btVector3 angular;
        const float inv = s.inverse_mass_along(c.normal, c.arm, angular);
        const float approach = s.velocity_at(c).dot(c.normal);
        const float target = std::min(-c.length, 0.1f) * kBumpRecovery / s.dt;
        if (inv > 0.0f && approach < target) {
            const float impulse = (target - approach) / inv;
            s.apply(c.normal * impulse, c.arm);
            c.normal_impulse += impulse;
            c.load += impulse / s.dt;
        }
    }
}

// 2. Tyre directions, slips and grip for this step.
bool VehicleSolver::measure_tyres(Step& s) {
    bool slow = s.any_grounded;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        Contact& c = contacts_[i];
        if (!c.grounded) {
            continue;
        }
        const WheelCollider& wheel = *s.record.wheels[i]->component;
        const float steer = finite_or_zero(wheel.steer_angle) * (kTwoPi / 360.0f);
        const btVector3 heading = s.ahead * std::cos(steer) + s.right * std::sin(steer);
        btVector3 forward = heading - c.normal * heading.dot(c.normal);
        if (forward.length2() < 1e-8f) {
            forward = s.up.cross(c.normal).cross(c.normal);  // standing on a wall: any way
        }
        c.forward = forward.normalized();
        c.side = c.normal.cross(c.forward);
        c.forward_mass_inv = s.inverse_mass_along(c.forward, c.arm, c.forward_angular);
        c.side_mass_inv = s.inverse_mass_along(c.side, c.arm, c.side_angular);

        const btVector3 rel = s.velocity_at(c);
        const float along = rel.dot(c.forward);
        const float across = rel.dot(c.side);
        const float surface = wheel.spin_ * std::max(wheel.radius, 0.05f);
        c.slip_ratio =
            (surface - along) / std::max({std::fabs(along), std::fabs(surface), kSlipSpeedFloor});
        c.slip_angle = std::atan2(std::fabs(across), std::fabs(along)) * (360.0f / kTwoPi);
        if (across < 0.0f) {
            c.slip_angle = -c.slip_angle;
        }
        const float load_impulse = c.load * s.dt;
        const FrictionCurve& fc = wheel.forward_friction;
        // Until the tyre slides it can give its peak grip; sliding harder it gives less.
        c.forward_limit =
            fc.evaluate(std::max(std::fabs(c.slip_ratio), fc.extremum_slip)) * load_impulse;
        c.side_limit = wheel.sideways_friction.evaluate(c.slip_angle) * load_impulse;
        c.circle = std::max(c.forward_limit, c.side_limit);

        // Sliding or rolling over the ground counts; bouncing on the springs does not.
        const btVector3 start = s.v_start + s.w_start.cross(c.arm) - c.ground_velocity;
        if ((start - c.normal * start.dot(c.normal)).length() >= kHoldSpeed) {
            slow = false;
        }
    }
    return slow;
}

// At walking pace with no motor torque, each tyre may give its peak grip either way.
void VehicleSolver::grip_to_hold(Step& s) {
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        Contact& c = contacts_[i];
        const WheelCollider& wheel = *s.record.wheels[i]->component;
        const float grip =
            std::max(wheel.forward_friction.peak(), wheel.sideways_friction.peak()) * c.load * s.dt;
        c.forward_limit = c.side_limit = c.circle = grip;
    }
}

// 3. Motor and brake on the spin; a wheel in the air only spins.
void VehicleSolver::spin_wheels(Step& s) {
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        WheelCollider& wheel = *s.record.wheels[i]->component;
        Contact& c = contacts_[i];
        const float inertia = wheel.inertia();
        KB_ASSERT_MSG(inertia > 0.0f, "a wheel's spin inertia is positive");
        if (!s.hold) {
            float motor = finite_or_zero(wheel.motor_torque);
            if (wheel.max_drive_power > 0.0f && motor * wheel.spin_ > 0.0f) {
                // Driving the way it already turns: no more than the power allows at this
                // spin (a standing wheel gets its full torque).
                const float most = wheel.max_drive_power / std::max(std::fabs(wheel.spin_), 1.0f);
                motor = std::clamp(motor, -most, most);
            }
            wheel.spin_ += motor * s.dt / inertia;
        }
        const float rolling =
            c.grounded ? std::max(wheel.rolling_resistance, 0.0f) * c.load * wheel.radius : 0.0f;
        c.brake_limit = (std::max(finite_or_zero(wheel.brake_torque), 0.0f) + rolling) * s.dt;
        if (!c.grounded) {
            const float stopping = std::fabs(wheel.spin_) * inertia;
            wheel.spin_ = stopping <= c.brake_limit
                              ? 0.0f
                              : wheel.spin_ - std::copysign(c.brake_limit / inertia, wheel.spin_);
        }
    }
}

// 4. The tyre solve, alternating the wheel order so no side of the car is favoured.
void VehicleSolver::solve_tyres(Step& s) {
    for (const Contact& c : contacts_) {
        // Each limit bounds an impulse from both sides, so it cannot be below zero.
        KB_ASSERT_MSG(
            !(c.forward_limit < 0.0f) && !(c.side_limit < 0.0f) && !(c.brake_limit < 0.0f),
            "a tyre or brake limit below zero");
    }
    const std::size_t count = contacts_.size();
    // The body's velocities are kept apart from the step through the passes, as the wheel
    // spins written between their updates might otherwise be taken to share their memory.
    btVector3 v = s.v;
    btVector3 w = s.w;
    auto velocity_at = [&](const Contact& c) { return v + w.cross(c.arm) - c.ground_velocity; };
    for (int pass = 0; pass < kIterations; ++pass) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = (pass % 2 == 0) ? k : count - 1 - k;
            Contact& c = contacts_[i];
            if (!c.grounded) {
                continue;
            }
            WheelCollider& wheel = *s.record.wheels[i]->component;
            const float radius = std::max(wheel.radius, 0.05f);
            const float inertia = wheel.inertia();
            auto push_forward = [&](float d) {
                v += c.forward * s.linear_factor * (s.inv_mass * d);
                w += c.forward_angular * d;
                if (!s.hold) {
                    wheel.spin_ -= d * radius / inertia;
                }
            };
            auto push_side = [&](float d) {
                v += c.side * s.linear_factor * (s.inv_mass * d);
                w += c.side_angular * d;
            };
            if (s.hold) {
                if (c.forward_mass_inv > 0.0f) {
                    const float along = velocity_at(c).dot(c.forward);
                    const float next = std::clamp(c.forward_impulse - along / c.forward_mass_inv,
                                                  -c.forward_limit, c.forward_limit);
                    push_forward(next - c.forward_impulse);
                    c.forward_impulse = next;
                }
            } else {
                const float brake = std::clamp(c.brake_impulse - wheel.spin_ * inertia,
                                               -c.brake_limit, c.brake_limit);
                wheel.spin_ += (brake - c.brake_impulse) / inertia;
                c.brake_impulse = brake;

                const float slip = wheel.spin_ * radius - velocity_at(c).dot(c.forward);
                const float coupled = c.forward_mass_inv + radius * radius / inertia;
                const float next = std::clamp(c.forward_impulse + slip / coupled, -c.forward_limit,
                                              c.forward_limit);
                push_forward(next - c.forward_impulse);
                c.forward_impulse = next;
            }
            if (c.side_mass_inv > 0.0f) {
                const float across = velocity_at(c).dot(c.side);
                const float next = std::clamp(c.side_impulse - across / c.side_mass_inv,
                                              -c.side_limit, c.side_limit);
                push_side(next - c.side_impulse);
                c.side_impulse = next;
            }
            const float total = std::hypot(c.forward_impulse, c.side_impulse);
            if (total > c.circle && total > 0.0f) {
                const float scale = c.circle / total;
                push_forward(c.forward_impulse * (scale - 1.0f));
                push_side(c.side_impulse * (scale - 1.0f));
                c.forward_impulse *= scale;
                c.side_impulse *= scale;
            }
        }
    }
    s.v = v;
    s.w = w;
}

// 5. Hand the change to the body; a loose body under a wheel takes the reaction.
void VehicleSolver::hand_over(Step& s) {
    s.body.setLinearVelocity(s.v_start + (s.v - s.v_predicted));
    s.body.setAngularVelocity(s.w_start + (s.w - s.w_predicted));
    for (const Contact& c : contacts_) {
        if (c.grounded && c.ground != nullptr) {
            const btVector3 impulse = c.normal * c.normal_impulse + c.forward * c.forward_impulse +
                                      c.side * c.side_impulse;
            c.ground->activate(true);
            c.ground->applyImpulse(-impulse, c.point - c.ground->getCenterOfMassPosition());
        }
    }
}

// 6. What the wheels report.
void VehicleSolver::report(const Step& s, std::vector<ContactPoint>& debug) {
    const Quat rotation = to_quat(s.frame.getRotation());
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        WheelCollider& wheel = *s.record.wheels[i]->component;
        const Contact& c = contacts_[i];
        const float radius = std::max(wheel.radius, 0.05f);
        const float travel = std::max(wheel.suspension_travel, 0.01f);
        if (s.hold && c.grounded) {
            wheel.spin_ = s.velocity_at(c).dot(c.forward) / radius;
        }
        wheel.spin_angle_ = std::fmod(wheel.spin_angle_ + wheel.spin_ * s.dt, kTwoPi);
        const float length = std::clamp(c.length, 0.0f, travel);
        const btVector3 mount = s.frame * s.record.wheels[i]->mount;
        wheel.grounded_ = c.grounded;
        wheel.suspension_length_ = length;
        wheel.centre_ = to_vec3(mount - s.up * length);
        wheel.body_rotation_ = rotation;
        if (!c.grounded) {
            wheel.hit_ = WheelHit{};
            wheel.hit_collider_ = nullptr;
            continue;
        }
        WheelHit& hit = wheel.hit_;
        hit.point = to_vec3(c.point);
        hit.normal = to_vec3(c.normal);
        hit.forward_dir = to_vec3(c.forward);
        hit.sideways_dir = to_vec3(c.side);
        hit.force = c.load;
        hit.forward_slip = c.slip_ratio;
        hit.sideways_slip = c.slip_angle;
        const ColliderRecord* ground = WorldImpl::collider_record(c.ground_object, c.ground_child);
        const Collider* ground_collider = ground != nullptr ? ground->component : nullptr;
        if (ground_collider != wheel.hit_collider_) {
            wheel.hit_collider_ = ground_collider;
            hit.collider = ground_collider != nullptr
                               ? Ref<Collider>(std::static_pointer_cast<Collider>(
                                     const_cast<Collider*>(ground_collider)->shared_from_this()))
                               : Ref<Collider>();
        }
        ContactPoint point;
        point.kind = ContactPoint::Kind::Wheel;
        point.point = hit.point;
        point.normal = hit.normal;
        point.depth = std::max(-c.length, 0.0f);
        debug.push_back(point);
    }
}

}  // namespace kb::physics_detail
