#include "engine/physics/bullet/fast_motion.h"

#include <algorithm>

#include "engine/physics/bullet/closest_query.h"
#include "engine/physics/bullet/records.h"

namespace kb::physics_detail {

namespace {

// How far into the surface a swept body is let (m): just enough for the contact to be found
// at the start of the next step, which then stops it.
constexpr btScalar kOverlap = 0.01f;

}  // namespace

void limit_fast_motion(btCollisionWorld& world, BodyRecord& record, float dt) {
    btRigidBody& body = *record.body;
    if (body.isStaticOrKinematicObject() || !body.isActive() || !record.compound ||
        record.sweep_threshold <= 0.0f || dt <= 0.0f) {
        return;
    }
    btVector3 predicted = body.getLinearVelocity() +
                          body.getTotalForce() * body.getLinearFactor() * (body.getInvMass() * dt);
    const btVector3 motion = predicted * dt;
    if (motion.length() < record.sweep_threshold) {
        return;
    }
    const btVector3 before = body.getLinearVelocity();
    const btCompoundShape& compound = *record.compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const btCollisionShape* shape = compound.getChildShape(i);
        if (!shape->isConvex()) {
            continue;
        }
        const btTransform from = body.getWorldTransform() * compound.getChildTransform(i);
        btTransform to = from;
        to.setOrigin(from.getOrigin() + predicted * dt);
        // Only fixed and kinematic objects: bodies meet each other through their contacts.
        ClosestSweepQuery<SolidOthers> sweep(from.getOrigin(), to.getOrigin(),
                                             SolidOthers{&body, true});
        world.convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, sweep);
        if (!sweep.hasHit() || sweep.m_hitNormalWorld.fuzzyZero()) {
            continue;
        }
        const btVector3 normal = sweep.m_hitNormalWorld.normalized();
        const btScalar approach = -predicted.dot(normal);  // speed into the surface
        if (approach <= 0.0f) {
            continue;
        }
        const btScalar gap = sweep.m_closestHitFraction * approach * dt;
        const btScalar allowed = (gap + kOverlap) / dt;
        if (approach > allowed) {
            predicted += normal * (approach - allowed);
            body.setLinearVelocity(body.getLinearVelocity() + normal * (approach - allowed));
        }
    }
    if (body.getLinearVelocity() != before && !record.swept) {
        // The contact shows up next step: report the speed it was met at.
        record.swept = true;
        record.swept_velocity = before;
    }
}

}  // namespace kb::physics_detail
