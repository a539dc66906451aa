#pragma once
// The wheels of one rigid body, solved together once per physics step, before the world
// integrates velocities into positions, so that what the tyres do (holding a parked car on a
// slope above all) acts within the same step as gravity.
//
// Per step: each wheel sweeps a sphere of its radius down its suspension travel (from a
// start raised by the radius, skipping its own body, triggers and wall-steep faces; exactly
// against boxes and mesh triangles, with the general convex sweep for other shapes) and
// pushes the body with its spring and damper along the ground normal. Motor torque spins
// the wheel up; then a small iterative solve couples the wheel spins to the body through the
// tyres: a brake constraint drives each spin toward zero within the brake torque, a
// longitudinal tyre constraint drives the tyre's surface speed toward its ground speed within
// the forward curve's grip, a lateral one cancels the sideways slide within the sideways
// curve's grip, and the two tyre impulses together stay inside friction x load. At walking
// pace with no motor torque on any wheel, the tyres hold the car still instead.
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision.h"

namespace kb::physics_detail {

struct BodyRecord;

class VehicleSolver {
  public:
    void update(btCollisionWorld& world, BodyRecord& body, float dt,
                std::vector<ContactPoint>& debug);
    // Stops every wheel of a body (a frozen car's wheels do not turn).
    static void stop_wheels(BodyRecord& body);
    // Ground found by the general convex sweep alone (the yardstick of the cheaper query).
    void set_general_sweeps(bool on) { general_sweeps_ = on; }

  private:
    struct Contact {
        bool grounded = false;
        btVector3 centre{0, 0, 0};
        btVector3 arm{0, 0, 0};  // from the centre of mass to the wheel centre
        btVector3 point{0, 0, 0};
        btVector3 normal{0, 1, 0};
        btVector3 forward{0, 0, 1};
        btVector3 side{1, 0, 0};
        btVector3 ground_velocity{0, 0, 0};
        btRigidBody* ground = nullptr;  // a dynamic body under the wheel
        const btCollisionObject* ground_object = nullptr;
        int ground_child = -1;
        float length = 0.0f;
        float load = 0.0f;  // N
        float normal_impulse = 0.0f;
        float forward_mass_inv = 0.0f;  // body only
        float side_mass_inv = 0.0f;
        btVector3 forward_angular{0, 0, 0};  // change of angular velocity per unit impulse
        btVector3 side_angular{0, 0, 0};
        float forward_limit = 0.0f;  // N·s this step
        float side_limit = 0.0f;
        float circle = 0.0f;
        float brake_limit = 0.0f;  // N·m·s this step
        float forward_impulse = 0.0f;
        float side_impulse = 0.0f;
        float brake_impulse = 0.0f;
        float slip_ratio = 0.0f;
        float slip_angle = 0.0f;  // degrees
    };
    // One body's step: its frame and mass, and the velocities the tyres work on.
    struct Step {
        Step(BodyRecord& record, float dt);
        // Velocity of the body at the wheel's contact, relative to the ground under it.
        btVector3 velocity_at(const Contact& c) const;
        // An impulse on the body at `arm` from its centre of mass.
        void apply(const btVector3& impulse, const btVector3& arm);
        // Inverse mass of the body at `arm` along `dir`, and the turn a unit impulse gives it.
        float inverse_mass_along(const btVector3& dir, const btVector3& arm,
                                 btVector3& angular) const;

        BodyRecord& record;
        btRigidBody& body;
        float dt;
        const btTransform& frame;
        btVector3 right, up, ahead, com;
        btScalar inv_mass;
        const btMatrix3x3& inv_inertia;
        btVector3 linear_factor, angular_factor;
        btVector3 v_start, w_start;          // at the start of the step
        btVector3 v, w;                      // as the tyres leave it so far
        btVector3 v_predicted, w_predicted;  // after this step's gravity and forces alone
        bool any_grounded = false;
        bool no_motor = true;
        bool hold = false;  // the tyres hold the car still this step
    };

    // The phases of a step, in order.
    void find_ground(btCollisionWorld& world, Step& s);
    void push_springs(Step& s);
    void stop_at_bump_stops(Step& s);
    // True while the car is slow enough to be held still, motor or not.
    bool measure_tyres(Step& s);
    void grip_to_hold(Step& s);
    void spin_wheels(Step& s);
    void solve_tyres(Step& s);
    void hand_over(Step& s);
    void report(const Step& s, std::vector<ContactPoint>& debug);

    std::vector<Contact> contacts_;
    bool general_sweeps_ = false;
};

}  // namespace kb::physics_detail
