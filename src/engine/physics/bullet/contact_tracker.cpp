/*
 * Turns the contact manifolds left by a step into the pairs that have just begun to touch and the
 * points to draw. touching_ holds the pairs of the previous scan and next_ collects those of this
 * one; swapping them at the end makes this scan the past of the next.
 */
#include "engine/physics/bullet/contact_tracker.h"

#include <algorithm>

#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/records.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/collider.h"

namespace kb::physics_detail {

namespace {

// A point this close counts as touching (m); the backend keeps points up to a few
// centimetres apart, which would otherwise report a touch before it happens.
constexpr btScalar kTouchDistance = 0.001f;

}  // namespace

void ContactTracker::scan(btCollisionDispatcher& dispatcher, std::vector<StartedContact>& started,
                          std::vector<ContactPoint>& debug) {
    next_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        // A pair whose manifold has run out of points never reaches next_, so it is forgotten and
        // can start again later.
        if (points == 0) {
            continue;
        }
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        const bool trigger = !body0->hasContactResponse() || !body1->hasContactResponse();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ColliderRecord* a = WorldImpl::collider_record(body0, point.m_index0);
            ColliderRecord* b = WorldImpl::collider_record(body1, point.m_index1);
            if (a == nullptr || b == nullptr || a == b) {
                continue;
            }
            const bool touching = point.getDistance() <= kTouchDistance;
            if (touching) {
                ContactPoint c;
                c.kind = trigger ? ContactPoint::Kind::Trigger : ContactPoint::Kind::Solid;
                c.point = to_vec3(point.getPositionWorldOnB());
                c.normal = to_vec3(point.m_normalWorldOnB);
                // Positive when overlapping: a distance of -0.02 gives a depth of 0.02.
                c.depth = -point.getDistance();
                debug.push_back(c);
            }
            // Sorting the serials gives 7 and 3 the key {3, 7} whichever body comes first.
            const Key key{std::min(a->serial, b->serial), std::max(a->serial, b->serial)};
            const bool was = touching_.contains(key);
            // At 0.005 m apart, a known pair stays but a new one does not start.
            if (!was && !touching) {
                continue;
            }
            // The insert must run for known pairs too, since it carries them over; it fails on a
            // pair's later points, so one scan starts a pair once.
            if (!next_.insert(key).second || was) {
                continue;
            }
            StartedContact s;
            s.a = a;
            s.b = b;
            s.point = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            s.normal_on_b = point.m_normalWorldOnB;
            for (int q = 0; q < points; ++q) {
                s.impulse += manifold->getContactPoint(q).getAppliedImpulse();
            }
            started.push_back(s);
        }
    }
    touching_.swap(next_);
}

}  // namespace kb::physics_detail
