#pragma once
// The closest hit of a ray or of a swept shape among the scenery and the bodies, past the
// objects and hits a filter turns down, with the mesh triangle it was found on.
//
// A filter has
//   bool accepts(const btCollisionObject& object) const;  // is the object looked at at all
//   bool keeps(const LocalResult& hit, bool normal_in_world) const;  // does this hit count
#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet/records.h"

namespace kb::physics_detail {

// True where a query can meet what the proxy holds: scenery and bodies, by their groups.
inline bool query_reaches(const btBroadphaseProxy& proxy) {
    return (proxy.m_collisionFilterGroup & (kStaticGroup | kBodyGroup)) != 0 &&
           (proxy.m_collisionFilterMask & kQueryGroup) != 0;
}

// Solid objects other than `self`; with `fixed_only`, only static and kinematic ones. Every
// hit on them counts.
struct SolidOthers {
    const btCollisionObject* self = nullptr;
    bool fixed_only = false;

    bool accepts(const btCollisionObject& object) const {
        return &object != self && object.hasContactResponse() &&
               (!fixed_only || object.isStaticOrKinematicObject());
    }
    template <class LocalResult>
    bool keeps(const LocalResult& /*hit*/, bool /*normal_in_world*/) const {
        return true;
    }
};

template <class Base>
struct LocalResultOf;
template <>
struct LocalResultOf<btCollisionWorld::ClosestRayResultCallback> {
    using type = btCollisionWorld::LocalRayResult;
};
template <>
struct LocalResultOf<btCollisionWorld::ClosestConvexResultCallback> {
    using type = btCollisionWorld::LocalConvexResult;
};

// `Base` is Bullet's closest-ray or closest-convex callback.
template <class Base, class Filter>
class ClosestQuery final : public Base {
  public:
    using LocalResult = typename LocalResultOf<Base>::type;

    ClosestQuery(const btVector3& from, const btVector3& to, const Filter& filter)
        : Base(from, to), filter_(filter) {
        this->m_collisionFilterGroup = kQueryGroup;
        this->m_collisionFilterMask = kStaticGroup | kBodyGroup;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Base::needsCollision(proxy) &&
               filter_.accepts(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(LocalResult& hit, bool normal_in_world) override {
        if (!filter_.keeps(hit, normal_in_world)) {
            return this->m_closestHitFraction;
        }
        child_ = hit.m_localShapeInfo != nullptr ? hit.m_localShapeInfo->m_triangleIndex : -1;
        return Base::addSingleResult(hit, normal_in_world);
    }

    // The triangle of the closest hit on a mesh, else -1.
    int child() const { return child_; }

  private:
    Filter filter_;
    int child_ = -1;
};

template <class Filter>
using ClosestRayQuery = ClosestQuery<btCollisionWorld::ClosestRayResultCallback, Filter>;
template <class Filter>
using ClosestSweepQuery = ClosestQuery<btCollisionWorld::ClosestConvexResultCallback, Filter>;

}  // namespace kb::physics_detail
