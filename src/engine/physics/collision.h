#pragma once
// What the physics world reports: a collision between two colliders as they start touching,
// a hit of a ray or sphere query, and contact points for debug drawing. Plain values only;
// the backend stays behind src/engine/physics.
#include "engine/core/math_types.h"

namespace kb {

class Collider;
class GameObject;
class RigidBody;

// Delivered to on_collision_enter, once when two colliders start touching, as seen from the
// receiving side ("this" is the side whose object's components receive it).
struct Collision {
    // The other collider's object: its tag is what hazard checks compare.
    GameObject* other_object = nullptr;
    Collider* other_collider = nullptr;
    // The rigid body the other collider moves with; null for static scenery.
    RigidBody* other_body = nullptr;
    // The collider on this side that was touched.
    Collider* this_collider = nullptr;
    // World contact point (m) and unit normal pointing from the other side toward this side.
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // Velocity of this side relative to the other at the contact point, as they met (m/s);
    // its length is the impact speed.
    Vec3 relative_velocity{0.0f};
    // Normal impulse the contact took in its first step (N·s).
    float impulse = 0.0f;
};

// Which colliders a query sees.
struct QueryFilter {
    bool include_triggers = false;
    // Colliders of this body are skipped (a car looking past itself).
    const RigidBody* ignore_body = nullptr;
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // From the query's origin along its direction to the hit (for a sphere: to its centre).
    float distance = 0.0f;
    Collider* collider = nullptr;
    RigidBody* rigid_body = nullptr;  // null for static scenery
    GameObject* object = nullptr;     // the collider's object
};

// A contact point of the last physics step, for drawing.
struct ContactPoint {
    enum class Kind { Solid, Trigger, Wheel };
    Kind kind = Kind::Solid;
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float depth = 0.0f;  // penetration (m), positive when overlapping
};

}  // namespace kb
