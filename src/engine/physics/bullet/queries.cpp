// Ray and sphere queries for game code.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/bullet/closest_query.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace kb::physics_detail {

namespace {

// What a game query looks past: triggers unless asked for, and the body it ignores.
struct GameQueryFilter {
    const QueryFilter& filter;

    // Runs before an object's shape is tested, so a rejected object cannot hide what lies behind
    // it.
    bool accepts(const btCollisionObject& object) const {
        if (!filter.include_triggers && !object.hasContactResponse()) {
            return false;
        }
        if (filter.ignore_body != nullptr) {
            const BodyRecord* owner = WorldImpl::body_record(&object);
            // An object without a body record cannot belong to the ignored body and stays visible.
            if (owner != nullptr && owner->component == filter.ignore_body) {
                return false;
            }
        }
        return true;
    }
    // Every hit on an accepted object counts; the base callback picks the closest.
    template <class LocalResult>
    bool keeps(const LocalResult& /*hit*/, bool /*normal_in_world*/) const {
        return true;
    }
};

// Turns the backend object and the child index of the hit back into the game's collider, object
// and body. Gives no hit when no record matches.
std::optional<RaycastHit> make_hit(const btCollisionObject* object, int child,
                                   const btVector3& point, const btVector3& normal,
                                   float distance) {
    ColliderRecord* record = WorldImpl::collider_record(object, child);
    if (record == nullptr) {
        return std::nullopt;
    }
    RaycastHit hit;
    hit.point = to_vec3(point);
    // A zero normal cannot be normalized, so straight up stands in for it.
    hit.normal = to_vec3(normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized());
    hit.distance = distance;
    hit.collider = record->component;
    hit.object = &record->component->game_object();
    // Null for a collider that moves with no body.
    hit.rigid_body = record->owner != nullptr ? record->owner->component : nullptr;
    return hit;
}

// Written so that NaN fails too: comparisons with it are false. The length check keeps normalize
// from dividing by nearly zero.
bool usable(const Vec3& direction, float max_distance) {
    return std::isfinite(max_distance) && max_distance > 0.0f && glm::length(direction) > 1e-6f;
}

}  // namespace

std::optional<RaycastHit> WorldImpl::raycast(const Vec3& origin, const Vec3& direction,
                                             float max_distance, const QueryFilter& filter) {
    if (!usable(direction, max_distance)) {
        return std::nullopt;
    }
    // Brings pending scene changes into the backend first; otherwise the ray could meet objects
    // where they used to be.
    sync();
    const btVector3 from = to_bt(origin);
    // Normalizing makes max_distance the real length: (0, 0, -2) with 10 ends 10 m away, and a hit
    // fraction of 0.25 is then 2.5 m.
    const btVector3 to = to_bt(origin + glm::normalize(direction) * max_distance);
    ClosestRayQuery<GameQueryFilter> query(from, to, GameQueryFilter{filter});
    world.rayTest(from, to, query);
    if (!query.hasHit()) {
        return std::nullopt;
    }
    return make_hit(query.m_collisionObject, query.child(), query.m_hitPointWorld,
                    query.m_hitNormalWorld, query.m_closestHitFraction * max_distance);
}

std::optional<RaycastHit> WorldImpl::sphere_cast(const Vec3& origin, float radius,
                                                 const Vec3& direction, float max_distance,
                                                 const QueryFilter& filter) {
    // The negated test also rejects a NaN radius.
    if (!usable(direction, max_distance) || !(radius > 0.0f)) {
        return std::nullopt;
    }
    sync();
    const btVector3 from = to_bt(origin);
    const btVector3 to = to_bt(origin + glm::normalize(direction) * max_distance);
    btSphereShape sphere(radius);
    ClosestSweepQuery<GameQueryFilter> query(from, to, GameQueryFilter{filter});
    // A sphere looks the same at any angle, so both ends use the identity rotation.
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                          btTransform(btQuaternion::getIdentity(), to), query);
    if (!query.hasHit()) {
        return std::nullopt;
    }
    // The distance is how far the centre travels, not how far away the hit point is: a 0.5 m
    // sphere sent straight at a wall 5 m off reports about 4.5.
    return make_hit(query.m_hitCollisionObject, query.child(), query.m_hitPointWorld,
                    query.m_hitNormalWorld, query.m_closestHitFraction * max_distance);
}

}  // namespace kb::physics_detail
