#pragma once
// What the world keeps for each registered physics component: the backend objects and the
// bookkeeping that ties them to the scene.
//
// A rigid body is one backend body whose compound shape holds the solid colliders at and
// below its object (down to the next rigid body). A static collider, and any trigger, is a
// collision object of its own; a trigger under a rigid body follows it every step.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/math_types.h"

namespace kb {
class Collider;
class RigidBody;
class WheelCollider;
}  // namespace kb

namespace kb::physics_detail {

// Stored in each backend object's user index, its user pointer being the record.
enum RecordKind : int { kBodyRecord = 1, kColliderRecord = 2 };

// Broadphase groups: static scenery meets bodies only; bodies meet everything; queries
// see everything.
enum Group : int { kStaticGroup = 1, kBodyGroup = 2, kQueryGroup = 4 };
constexpr int kStaticMask = kBodyGroup | kQueryGroup;
constexpr int kBodyMask = kStaticGroup | kBodyGroup | kQueryGroup;

struct BodyRecord;

struct ColliderRecord {
    Collider* component = nullptr;
    std::uint64_t serial = 0;  // never reused: contact pairs are keyed by it
    std::size_t slot = 0;      // in the world's list (record_list.h)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
    std::unique_ptr<btTriangleInfoMap> mesh_edges;  // which triangle edges are inside the mesh
    std::vector<btScalar> mesh_vertices;
    std::vector<int> mesh_indices;
    std::unique_ptr<btCollisionObject> object;  // static collider or trigger
    BodyRecord* owner = nullptr;                // the body it moves with
    bool bound = false;                         // placed in the world as it stands
    bool shape_dirty = true;
    bool ignored = false;  // cannot be placed (a mesh under a moving body)
    bool as_trigger = false;
    int child_index = -1;        // in the owner's compound
    btTransform local_pose;      // in the owner's centre-of-mass frame
    std::uint64_t revision = 0;  // of its object's placement (see chain_revision)
    Vec3 scale{1.0f};
    bool moved = false;  // its object, or one above it, was placed since the last sync
};

struct WheelRecord {
    WheelCollider* component = nullptr;
    std::uint64_t serial = 0;
    std::size_t slot = 0;
    BodyRecord* owner = nullptr;
    btVector3 mount{0, 0, 0};  // top of the travel, in the owner's centre-of-mass frame
    bool mount_known = false;
    std::uint64_t revision = 0;
};

struct BodyRecord {
    RigidBody* component = nullptr;
    std::uint64_t serial = 0;
    std::size_t slot = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> children;  // compound order
    std::vector<ColliderRecord*> triggers;  // triggers that follow the body
    // Every collider bound to it (children, triggers and those left out), by serial.
    std::vector<ColliderRecord*> bound;
    std::vector<WheelRecord*> wheels;
    bool in_world = false;
    bool needs_rebuild = true;
    btVector3 inertia{0, 0, 0};  // local inertia at the body's mass
    std::uint64_t revision = 0;  // of its object's placement, after physics last wrote it
    // Its object, something above it or something it carries was placed since the last sync.
    bool moved = false;
    bool rides_on_body = false;  // it hangs below another body, which moves it
    btVector3 start_velocity{0, 0, 0};
    btVector3 start_angular_velocity{0, 0, 0};
    // Sweeping ahead (fast_motion.h): from this much motion per step, and the velocity it
    // had before a sweep slowed it, for the collision it leads to.
    btScalar sweep_threshold = 0.0f;
    bool swept = false;
    btVector3 swept_velocity{0, 0, 0};
};

}  // namespace kb::physics_detail
