#pragma once
// The physics backend behind PhysicsWorld. Only files in src/engine/physics include this.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet/contact_tracker.h"
#include "engine/physics/bullet/record_list.h"
#include "engine/physics/bullet/records.h"
#include "engine/physics/bullet/vehicle_solver.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::physics_detail {

// Accepts a broadphase pair when the groups allow it and the two are not parts of one body.
struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct WorldImpl {
    explicit WorldImpl(Engine& engine);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Takes in the components that were live before the world was made.
    void adopt_live_components(PhysicsWorld& outer);
    // Registration, from the components' on_enable and on_disable.
    void add_body(RigidBody& body);
    void remove_body(RigidBody& body);
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider);
    void collider_changed(Collider& collider);
    void add_wheel(WheelCollider& wheel);
    void remove_wheel(WheelCollider& wheel);

    // Rigid body settings.
    void apply_body_settings(BodyRecord& record);
    // Freezing or releasing: either way the body starts from rest.
    void kinematic_changed(BodyRecord& record);
    void body_shape_changed(BodyRecord& record);

    // Brings the backend up to date with the scene: what is registered where, and what game
    // code has moved. Runs before every step and query.
    void sync();
    void step(float dt);

    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                      const QueryFilter& filter);
    std::optional<RaycastHit> sphere_cast(const Vec3& origin, float radius, const Vec3& direction,
                                          float max_distance, const QueryFilter& filter);

    // The collider a backend object (and compound child) stands for.
    static ColliderRecord* collider_record(const btCollisionObject* object, int child_index);
    static BodyRecord* body_record(const btCollisionObject* object);
    static std::uint64_t chain_revision(const GameObject& object, const GameObject* stop = nullptr);

    Engine& engine;

    // Backend objects, in the order they must be made (and the reverse of their teardown).
    OverlapFilter filter;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    RecordList<BodyRecord> bodies;
    RecordList<ColliderRecord> colliders;
    RecordList<WheelRecord> wheels;
    std::uint64_t next_serial = 1;
    bool structure_dirty = false;
    // Every placement is compared at the next sync, not only those of what moved: at the
    // start and after a change of what is registered where.
    bool placements_unknown = true;
    // The records on each object, to find what a moved object carries.
    std::unordered_map<const GameObject*, BodyRecord*> body_on;
    std::unordered_map<const GameObject*, std::vector<ColliderRecord*>> colliders_on;
    // Fixed colliders (on no body) marked as moved, for the next sync.
    std::vector<ColliderRecord*> moved_fixed;

    ContactTracker contacts;
    VehicleSolver vehicles;
    std::vector<ContactPoint> debug_contacts;
    long steps = 0;
    bool measuring = false;
    PhysicsWorld::Timings timings;

  private:
    void sync_structure();
    void sync_placements();
    void write_back();
    void bind(ColliderRecord& record, BodyRecord* owner);
    void unbind(ColliderRecord& record);
    void rebuild(BodyRecord& record);
    void place_trigger(ColliderRecord& record);
    // Fixed colliders and fixed triggers are in the broadphase only, not in the backend
    // world's list of objects: its passes over that list every step (activation, bounds,
    // islands, kinematic state) have nothing to do for them, and with a crowded lot they
    // were most of its work. Queries and contacts find them through the broadphase; game
    // code moving one updates its bounds there (sync_placements).
    void place_fixed(btCollisionObject& object);
    // Takes a collider's own object out of the backend, wherever it was placed.
    void take_out(ColliderRecord& record);
    void detach_from_world(BodyRecord& record);
    // Wakes the sleeping bodies near a fixed object that is about to move or go.
    void wake_around(const btCollisionObject& object);
    btTransform com_frame(const BodyRecord& record) const;
    void run_vehicles(float dt);
    static void pre_tick(btDynamicsWorld* world, btScalar dt);
    BodyRecord* owner_of(const GameObject& object) const;
    // Marks what the engine's moved objects carry, and the bodies they ride on.
    void mark_moved(const std::vector<GameObject*>& moved);
    void mark_object(const GameObject& object);
};

}  // namespace kb::physics_detail
