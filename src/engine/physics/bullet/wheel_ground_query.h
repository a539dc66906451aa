#pragma once
// The ground under a wheel, found without a general convex sweep where what the wheel's path
// can touch is boxes (the ground slab, kerbs, ramps) and triangle meshes: the sphere of the
// tyre is swept exactly against each nearby triangle and box (faces, edges and corners),
// which gives the contact of the general sweep for a fraction of its cost. Any other shape
// near the path (a body's compound, a capsule), or a tyre that starts inside something, is
// left to the general sweep.
#include <btBulletDynamicsCommon.h>

namespace kb::physics_detail {

struct WheelGroundHit {
    bool hit = false;
    btScalar fraction = 1;  // along the path from its start
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    const btCollisionObject* object = nullptr;
    int triangle = -1;
};

// Sweeps a sphere of `radius` from `from` to `to`, skipping `self`, objects without contact
// response and faces whose normal is less than `ground_dot` along `up`. False if it cannot
// answer here (the caller sweeps in the general way).
bool wheel_ground_query(const btCollisionWorld& world, const btCollisionObject* self,
                        const btVector3& from, const btVector3& to, btScalar radius,
                        const btVector3& up, btScalar ground_dot, WheelGroundHit& out);

// The same question answered by the general convex sweep, for any shapes.
void general_wheel_sweep(const btCollisionWorld& world, const btCollisionObject* self,
                         const btVector3& from, const btVector3& to, btScalar radius,
                         const btVector3& up, btScalar ground_dot, WheelGroundHit& out);

// The sphere sweep against one triangle: the earliest fraction in [0, 1] at which the sphere
// touches it, with the contact point and the normal pointing at the sphere. False if it
// never touches it, or if it starts touching it (`starts_inside` then tells).
bool sweep_sphere_triangle(const btVector3& from, const btVector3& to, btScalar radius,
                           const btVector3 triangle[3], btScalar& fraction, btVector3& point,
                           btVector3& normal, bool& starts_inside);

}  // namespace kb::physics_detail
