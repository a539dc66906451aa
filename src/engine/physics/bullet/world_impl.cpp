/*
 * Keeps a Bullet world in step with the scene's game objects. Adding or changing a component only
 * makes a record or sets a flag; the next sync() does the work, first structure (which body owns
 * which collider and wheel, then the compounds), then placements that game code changed. step()
 * runs sync, one Bullet step with the wheels run from its pre-tick callback, write_back into the
 * transforms, the contact scan, and the hooks last. Chain revisions tell game code's moves from
 * the simulation's own. Colliders without a body are known to the broadphase alone, so they must
 * go in and out by place_fixed and take_out.
 */
#include "engine/physics/bullet/world_impl.h"

#include <algorithm>
#include <chrono>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/fast_motion.h"
#include "engine/physics/bullet/shape_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace kb::physics_detail {

namespace {

using Clock = std::chrono::steady_clock;

// Components hold angular velocity in degrees per second and Bullet in radians, so values are
// multiplied by this on the way in and divided on the way out: 180 degrees per second goes in as
// about 3.1416.
constexpr float kRadiansPerDegree = 0.0174532925f;

// Multiplies the local scales up the parents axis by axis, ignoring rotations between them, and
// drops the sign so that a mirrored object still gives positive sizes. A child of (-1, 3, 1) under
// a parent of (2, 1, 1) gives (2, 3, 1).
Vec3 world_scale(const GameObject& object) {
    Vec3 scale(1.0f);
    for (const GameObject* p = &object; p != nullptr; p = p->parent()) {
        scale *= p->transform().local_scale();
    }
    return glm::abs(scale);
}

btTransform object_pose(const GameObject& object) {
    return to_bt(object.transform().position(), object.transform().rotation());
}

btTransform offset(const Vec3& by) {
    return btTransform(btQuaternion::getIdentity(), to_bt(by));
}

// Scale goes into the centre's offset but not into the pose, since the shape is built at that
// scale already. A centre of (0, 1, 0) at scale 2 stands two units along the object's own up axis.
btTransform collider_pose(const Collider& collider, const Vec3& scale) {
    return object_pose(collider.game_object()) * offset(collider.center() * scale);
}

// The centre-of-mass frame of a body as its object's placement puts it.
btTransform placed_frame(const RigidBody& body) {
    // The centre of mass is taken in the object's axes but, unlike a collider's centre, is not
    // multiplied by the object's scale.
    return object_pose(body.game_object()) * offset(body.center_of_mass());
}

// Keeps a list in order of creation whatever the order of binding: 5 goes between 3 and 9. The
// order of a body's children decides their compound indices and whose friction the body takes.
template <class T>
void insert_by_serial(std::vector<T*>& list, T* item) {
    list.insert(std::upper_bound(list.begin(), list.end(), item,
                                 [](const T* a, const T* b) { return a->serial < b->serial; }),
                item);
}

template <class T>
void erase_item(std::vector<T*>& list, const T* item) {
    std::erase(list, item);
}

BodyRecord* owner_record(const btCollisionObject* object) {
    return WorldImpl::body_record(object);
}

// Called by the backend for each new contact with a mesh: turns normals of contacts on
// edges inside the mesh to the face's, so bodies slide over the mesh as over one surface.
bool smooth_mesh_contact(btManifoldPoint& point, const btCollisionObjectWrapper* a, int part_a,
                         int index_a, const btCollisionObjectWrapper* b, int part_b, int index_b) {
    // Either side may be the mesh, and the adjustment does nothing when its first object is not a
    // mesh triangle, so it is tried both ways round.
    btAdjustInternalEdgeContacts(point, b, a, part_b, index_b);
    btAdjustInternalEdgeContacts(point, a, b, part_a, index_a);
    return true;
}

}  // namespace

// A pair is kept only if each side's mask accepts the other's group and the two do not belong to
// the same body. Without the second test a trigger riding on a body would keep overlapping that
// body.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) {
        return false;
    }
    const BodyRecord* owner_a = owner_record(static_cast<btCollisionObject*>(a->m_clientObject));
    const BodyRecord* owner_b = owner_record(static_cast<btCollisionObject*>(b->m_clientObject));
    // Fixed scenery has no owner. Two null owners must not count as the same body, hence the test
    // for null before the comparison.
    return owner_a == nullptr || owner_a != owner_b;
}

WorldImpl::WorldImpl(Engine& e) : engine(e) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    configuration.setConvexConvexMultipointIterations();
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Fixed scenery's bounds are refreshed when game code moves it, not every step.
    world.setForceUpdateAllAabbs(false);
    // The last argument asks for the call before each tick instead of after it, so the wheels act
    // on the velocities that the tick is about to solve.
    world.setInternalTickCallback(&WorldImpl::pre_tick, this, true);
    // This callback is one global for the whole process, not a setting of this world. It runs only
    // for objects flagged CF_CUSTOM_MATERIAL_CALLBACK, which bind sets on colliders with mesh
    // edges.
    gContactAddedCallback = &smooth_mesh_contact;
    // Placements are compared only for what moved (or is awake): the engine lists what game
    // code places.
    engine.set_noting_moves(true);
}

WorldImpl::~WorldImpl() {
    engine.set_noting_moves(false);
    // The result is dropped on purpose: it empties the engine's list, so a later world does not
    // begin with moves noted for this one.
    engine.take_moved();
    // The backend world holds pointers into the records: take everything out of it first.
    for (auto& c : colliders) {
        // take_out looks at the owner to choose the way out, so colliders are handled while the
        // body records are still alive.
        if (c->object) {
            take_out(*c);
        }
        c->component->record_ = nullptr;
        c->component->world_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->in_world) {
            world.removeRigidBody(b->body.get());
        }
        b->component->record_ = nullptr;
        b->component->world_ = nullptr;
    }
    for (auto& w : wheels) {
        w->component->record_ = nullptr;
        w->component->world_ = nullptr;
    }
    wheels.clear();
    colliders.clear();
    bodies.clear();
}

// Finds the collider behind a contact or hit. An object of its own names its record directly; a
// body names a compound, where child_index picks the child, in the same order as the body's
// children list.
ColliderRecord* WorldImpl::collider_record(const btCollisionObject* object, int child_index) {
    if (object == nullptr) {
        return nullptr;
    }
    if (object->getUserIndex() == kColliderRecord) {
        return static_cast<ColliderRecord*>(object->getUserPointer());
    }
    if (object->getUserIndex() == kBodyRecord) {
        const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
        if (body->children.empty()) {
            return nullptr;
        }
        const auto i = static_cast<std::size_t>(child_index);
        // An index that fits no child, such as -1 from a query that gave none, falls back to the
        // first collider, so a body with children still yields one.
        return child_index >= 0 && i < body->children.size() ? body->children[i]
                                                             : body->children.front();
    }
    return nullptr;
}

// Gives the body itself, or the body on which a trigger rides. Fixed scenery gives null, which
// OverlapFilter relies on.
BodyRecord* WorldImpl::body_record(const btCollisionObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if (object->getUserIndex() == kBodyRecord) {
        return static_cast<BodyRecord*>(object->getUserPointer());
    }
    if (object->getUserIndex() == kColliderRecord) {
        return static_cast<ColliderRecord*>(object->getUserPointer())->owner;
    }
    return nullptr;
}

// With `stop` set to the body's object, the sum covers only what lies below the body. A child at 3
// under a body at 7 gives 3 with the stop and 10 without it, so moving the body alone does not
// look like a change of its compound.
std::uint64_t WorldImpl::chain_revision(const GameObject& object, const GameObject* stop) {
    // Every placement change adds to some counter on the way up, so the sum changes too.
    std::uint64_t sum = 0;
    for (const GameObject* p = &object; p != nullptr && p != stop; p = p->parent()) {
        sum += p->transform().revision();
    }
    return sum;
}

// Takes the nearest registered body at or above the object. A body that is destroyed or has no
// record is passed over, and the search goes on to the parents.
BodyRecord* WorldImpl::owner_of(const GameObject& object) const {
    for (const GameObject* p = &object; p != nullptr; p = p->parent()) {
        for (const auto& c : p->components()) {
            if (auto* body = dynamic_cast<RigidBody*>(c.get());
                body != nullptr && body->record_ != nullptr && !body->is_destroyed()) {
                return body->record_;
            }
        }
    }
    return nullptr;
}

// Registration.

void WorldImpl::adopt_live_components(PhysicsWorld& outer) {
    // Takes up components that were live before this world existed. Those that already have a
    // world are skipped, so a second call registers nothing twice.
    for (const auto& object : engine.objects()) {
        if (object->is_destroyed() || !object->active_in_hierarchy()) {
            continue;
        }
        for (const auto& c : object->components()) {
            if (!c->is_active_and_enabled()) {
                continue;
            }
            if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && !body->world_) {
                body->world_ = &outer;
                add_body(*body);
            } else if (auto* collider = dynamic_cast<Collider*>(c.get());
                       collider && !collider->world_) {
                collider->world_ = &outer;
                add_collider(*collider);
            } else if (auto* wheel = dynamic_cast<WheelCollider*>(c.get());
                       wheel && !wheel->world_) {
                wheel->world_ = &outer;
                add_wheel(*wheel);
            }
        }
    }
}

// Makes only the record; the Bullet body is built at the next sync, when the colliders it needs
// are known. The raw pointers handed out stay good after the record is moved into the list,
// because the record itself stays where it is on the heap.
void WorldImpl::add_body(RigidBody& component) {
    if (component.record_ != nullptr) {
        return;
    }
    auto record = std::make_unique<BodyRecord>();
    record->component = &component;
    record->serial = next_serial++;
    component.record_ = record.get();
    body_on[&component.game_object()] = record.get();
    bodies.add(std::move(record));
    structure_dirty = true;
}

void WorldImpl::remove_body(RigidBody& component) {
    BodyRecord* record = component.record_;
    if (record == nullptr) {
        return;
    }
    if (record->body) {
        // The motion is kept in the component, in its own units, so that a body added again goes
        // on as it was: rebuild reads these values when it creates the Bullet body.
        component.pending_velocity_ = to_vec3(record->body->getLinearVelocity());
        component.pending_angular_velocity_ =
            to_vec3(record->body->getAngularVelocity()) / kRadiansPerDegree;
    }
    detach_from_world(*record);
    // Its colliders (in its compound, riding on it as triggers, or left out) are placed
    // again at the next sync, as static scenery or on another body.
    for (ColliderRecord* c : record->bound) {
        // A bound collider with an object of its own is a trigger here, which the world does list.
        // unbind cannot be used in this loop, since it erases from the very list being walked.
        if (c->object) {
            world.removeCollisionObject(c->object.get());
            c->object.reset();
        }
        c->owner = nullptr;
        c->bound = false;
        c->ignored = false;
        c->child_index = -1;
    }
    for (WheelRecord* w : record->wheels) {
        w->owner = nullptr;
        w->component->spin_ = 0.0f;
        w->component->grounded_ = false;
    }
    component.record_ = nullptr;
    if (auto at = body_on.find(&component.game_object());
        at != body_on.end() && at->second == record) {
        // Another body on the same object may have taken over the entry since, so it is erased
        // only if it still names this record.
        body_on.erase(at);
    }
    bodies.remove(record);
    structure_dirty = true;
}

void WorldImpl::add_collider(Collider& component) {
    if (component.record_ != nullptr) {
        return;
    }
    auto record = std::make_unique<ColliderRecord>();
    record->component = &component;
    record->serial = next_serial++;
    component.record_ = record.get();
    colliders_on[&component.game_object()].push_back(record.get());
    colliders.add(std::move(record));
    structure_dirty = true;
}

void WorldImpl::remove_collider(Collider& component) {
    ColliderRecord* record = component.record_;
    if (record == nullptr) {
        return;
    }
    unbind(*record);
    // Wheels remember the collider they last stood on, and that pointer would dangle once the
    // component is gone.
    for (const auto& w : wheels) {
        if (w->component->hit_collider_ == &component) {
            w->component->hit_collider_ = nullptr;
        }
    }
    component.record_ = nullptr;
    // The flag is set exactly when the record is put on moved_fixed, so it tells whether there is
    // an entry to take out before the record is freed.
    if (record->moved) {
        std::erase(moved_fixed, record);
    }
    if (auto at = colliders_on.find(&component.game_object()); at != colliders_on.end()) {
        std::erase(at->second, record);
        if (at->second.empty()) {
            colliders_on.erase(at);
        }
    }
    colliders.remove(record);
    structure_dirty = true;
}

// Only marks the collider. Several changes between two steps cost one new shape, made when
// sync_structure unbinds and binds it again.
void WorldImpl::collider_changed(Collider& component) {
    if (component.record_ != nullptr) {
        component.record_->shape_dirty = true;
        structure_dirty = true;
    }
}

void WorldImpl::add_wheel(WheelCollider& component) {
    if (component.record_ != nullptr) {
        return;
    }
    auto record = std::make_unique<WheelRecord>();
    record->component = &component;
    record->serial = next_serial++;
    component.record_ = record.get();
    wheels.add(std::move(record));
    structure_dirty = true;
}

void WorldImpl::remove_wheel(WheelCollider& component) {
    WheelRecord* record = component.record_;
    if (record == nullptr) {
        return;
    }
    if (record->owner != nullptr) {
        erase_item(record->owner->wheels, record);
        if (record->owner->body) {
            // Comes after the wheel has left the list, because the settings look at whether any
            // wheels remain: a body that loses its last one may fall asleep again.
            apply_body_settings(*record->owner);
        }
    }
    component.record_ = nullptr;
    component.spin_ = 0.0f;
    component.grounded_ = false;
    wheels.remove(record);
    structure_dirty = true;
}

// Binding colliders to bodies and the world.

void WorldImpl::detach_from_world(BodyRecord& record) {
    // The body object survives and keeps its velocity; only its place in the world goes. The test
    // lets callers detach a body repeatedly before its rebuild, as happens when several colliders
    // are bound to it at once.
    if (record.in_world) {
        world.removeRigidBody(record.body.get());
        record.in_world = false;
    }
    record.needs_rebuild = true;
    structure_dirty = true;
}

// Bullet does not wake a sleeping body because fixed scenery near it moved or vanished, so this
// does. It compares bounds, not shapes, and may wake a neighbour that was not touching.
void WorldImpl::wake_around(const btCollisionObject& object) {
    btVector3 low;
    btVector3 high;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
    for (const auto& b : bodies) {
        if (!b->in_world || b->body->isActive()) {
            continue;
        }
        btVector3 body_low;
        btVector3 body_high;
        b->body->getAabb(body_low, body_high);
        if (TestAabbAgainstAabb2(low, high, body_low, body_high)) {
            b->body->activate(true);
        }
    }
}

// Undoes bind in one of three ways: a collider with its own object is taken out and freed, a child
// of a compound is removed from its body, and an ignored one leaves only the owner's bound list.
// The shape is kept for the next bind.
void WorldImpl::unbind(ColliderRecord& record) {
    if (!record.bound) {
        return;
    }
    if (record.object) {
        // Must come first, as the bounds to search are read from the object that is about to be
        // freed.
        wake_around(*record.object);  // what rested on it must fall
        take_out(record);
        record.object.reset();
        if (record.owner != nullptr) {
            erase_item(record.owner->triggers, &record);
        }
    } else if (record.owner != nullptr && !record.ignored) {
        BodyRecord& body = *record.owner;
        // The body leaves the world before its compound loses a shape, and is marked for a rebuild
        // that renumbers the children left over.
        detach_from_world(body);
        if (body.compound) {
            body.compound->removeChildShape(record.shape.get());
        }
        erase_item(body.children, &record);
    }
    if (record.owner != nullptr) {
        erase_item(record.owner->bound, &record);
    }
    record.owner = nullptr;
    record.bound = false;
    record.ignored = false;
    record.child_index = -1;
}

// Sorts a collider into one of four fates: left out, child of the owner's compound, trigger riding
// on the owner, or fixed object (solid or trigger) where there is no owner. Expects a record that
// is not bound, as the lists are added to without looking for duplicates.
void WorldImpl::bind(ColliderRecord& record, BodyRecord* owner) {
    Collider& collider = *record.component;
    const GameObject& object = collider.game_object();
    const ColliderShape shape = collider.shape();
    record.as_trigger = collider.is_trigger();
    const Vec3 scale = world_scale(object);
    if (record.shape_dirty || !record.shape || scale != record.scale) {
        record.scale = scale;
        build_shape(record, shape, scale);
        record.shape_dirty = false;
    }
    // Set even for a collider that ends up ignored; otherwise each structure sync would try it
    // again and log the same error. A change of shape, trigger flag or owner gets it unbound and
    // tried afresh.
    record.bound = true;
    record.owner = owner;
    record.ignored = false;
    if (owner != nullptr) {
        insert_by_serial(owner->bound, &record);
    }
    if (!record.shape) {
        record.ignored = true;  // a mesh with no triangles yet
        return;
    }
    if (shape.kind == ColliderShape::Kind::Mesh && owner != nullptr && !record.as_trigger) {
        log_error("MeshCollider on '" + object.name() +
                  "' is fixed ground and cannot move with the rigid body on '" +
                  owner->component->game_object().name() + "'; it is left out");
        record.ignored = true;
        return;
    }
    // A solid collider on a body gets no object of its own. The compound is not touched here: the
    // body is only marked, so five colliders bound in one sync cost one rebuild.
    if (owner != nullptr && !record.as_trigger) {
        insert_by_serial(owner->children, &record);
        record.revision = chain_revision(object, &owner->component->game_object());
        detach_from_world(*owner);
        return;
    }
    auto body = std::make_unique<btCollisionObject>();
    body->setCollisionShape(record.shape.get());
    body->setUserPointer(&record);
    body->setUserIndex(kColliderRecord);
    body->setFriction(collider.friction());
    body->setRestitution(collider.bounciness());
    int flags = body->getCollisionFlags();
    if (record.as_trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    if (record.mesh_edges) {
        // Without this flag Bullet would not call smooth_mesh_contact for the mesh, and bodies
        // could catch on its inner edges.
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    }
    const btTransform pose = collider_pose(collider, scale);
    if (owner != nullptr) {
        // A trigger riding on a body: moved with it every step.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setActivationState(DISABLE_DEACTIVATION);
        // Kept relative to the centre-of-mass frame because that is what a Bullet body's transform
        // holds; place_trigger multiplies the two to get the world pose back.
        record.local_pose = placed_frame(*owner->component).inverse() * pose;
        record.revision = chain_revision(object, &owner->component->game_object());
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        body->setActivationState(ISLAND_SLEEPING);  // its bounds stay put until it is moved
        record.revision = chain_revision(object);
    }
    body->setCollisionFlags(flags);
    body->setWorldTransform(pose);
    record.object = std::move(body);
    if (owner != nullptr) {
        owner->triggers.push_back(&record);
        place_trigger(record);
        world.addCollisionObject(record.object.get(), kBodyGroup, kBodyMask);
    } else {
        place_fixed(*record.object);
    }
}

// Fixed objects stay out of the world's object list, so its loops over that list do not pay for
// scenery. The broadphase proxy is enough for them to be found and collided with.
void WorldImpl::place_fixed(btCollisionObject& object) {
    // As the world adds an object, less its place in the world's list: the bounds of the
    // shape where it stands.
    btVector3 low;
    btVector3 high;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
    object.setBroadphaseHandle(
        broadphase.createProxy(low, high, object.getCollisionShape()->getShapeType(), &object,
                               kStaticGroup, kStaticMask, &dispatcher));
}

// The owner must still be what it was when the object was placed, since it decides between the
// world's list and the bare proxy. The object itself is left for the caller to free.
void WorldImpl::take_out(ColliderRecord& record) {
    btCollisionObject& object = *record.object;
    if (record.owner != nullptr) {
        world.removeCollisionObject(&object);
        return;
    }
    // A fixed object is known to the broadphase alone: its pairs (and their contacts) go
    // with its proxy.
    if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
        broadphase.destroyProxy(proxy, &dispatcher);
        object.setBroadphaseHandle(nullptr);
    }
}

// The live transform once there is a Bullet body, else where the object's placement would put it,
// so a trigger can be bound before its body is first built.
btTransform WorldImpl::com_frame(const BodyRecord& record) const {
    return record.body ? record.body->getWorldTransform() : placed_frame(*record.component);
}

void WorldImpl::place_trigger(ColliderRecord& record) {
    if (record.object && record.owner != nullptr) {
        record.object->setWorldTransform(com_frame(*record.owner) * record.local_pose);
    }
}

// Makes the compound afresh from the children and puts the body back into the world. It runs after
// binding, when each child has a shape at its current scale. An existing Bullet body is reused and
// so keeps its velocity.
void WorldImpl::rebuild(BodyRecord& record) {
    RigidBody& component = *record.component;
    const GameObject& object = component.game_object();
    detach_from_world(record);

    auto compound =
        std::make_unique<btCompoundShape>(false, static_cast<int>(record.children.size()));
    const btTransform frame = placed_frame(component);
    const btTransform to_local = frame.inverse();
    for (std::size_t i = 0; i < record.children.size(); ++i) {
        ColliderRecord& child = *record.children[i];
        // Child poses are relative to the centre of mass. With the centre of mass at (0, -0.5, 0),
        // a collider centred on the object stands at (0, 0.5, 0) in the compound.
        compound->addChildShape(to_local * collider_pose(*child.component, child.scale),
                                child.shape.get());
        child.child_index = static_cast<int>(i);
        child.revision = chain_revision(child.component->game_object(), &object);
    }
    record.inertia = btVector3(0, 0, 0);
    if (!record.children.empty()) {
        compound->calculateLocalInertia(component.mass_, record.inertia);
    }
    if (record.inertia.fuzzyZero()) {
        // No shape to go by: a ball of half a metre.
        record.inertia.setValue(0.1f, 0.1f, 0.1f);
        // A solid ball has 2/5 of mass times radius squared, and 0.4 * 0.5 * 0.5 is 0.1; a mass of
        // 20 thus gives 2 about each axis.
        record.inertia *= component.mass_;
    }

    if (!record.body) {
        // No motion state is given: write_back reads the body's transform itself.
        btRigidBody::btRigidBodyConstructionInfo info(component.mass_, nullptr, compound.get(),
                                                      record.inertia);
        info.m_startWorldTransform = frame;
        info.m_linearSleepingThreshold = 0.05f;
        info.m_angularSleepingThreshold = 0.05f;
        record.body = std::make_unique<btRigidBody>(info);
        record.body->setUserPointer(&record);
        record.body->setUserIndex(kBodyRecord);
        record.body->setLinearVelocity(to_bt(component.pending_velocity_));
        record.body->setAngularVelocity(to_bt(component.pending_angular_velocity_) *
                                        kRadiansPerDegree);
    } else {
        record.body->setCollisionShape(compound.get());
        record.body->setWorldTransform(frame);
        record.body->setInterpolationWorldTransform(frame);
    }
    // The old compound is freed by this assignment, which is why the body was pointed at the new
    // one before it.
    record.compound = std::move(compound);
    record.revision = chain_revision(object);
    // A body has a single friction and bounciness, so the earliest created of its colliders speaks
    // for the whole compound.
    const Collider* first = record.children.empty() ? nullptr : record.children.front()->component;
    record.body->setFriction(first != nullptr ? first->friction() : 0.6f);
    record.body->setRestitution(first != nullptr ? first->bounciness() : 0.0f);

    // Fast bodies are swept between steps so that they cannot jump through thin walls.
    btVector3 low;
    btVector3 high;
    record.compound->getAabb(btTransform::getIdentity(), low, high);
    // Taken from the thinnest side. Bounds of 2 x 1 x 4 have a smallest half of 0.5, giving a
    // swept radius and motion threshold of 0.4 and a sweep_threshold of 0.1; a plate 0.2 thick
    // gives 0.08 and 0.025. Without colliders they are 0, which turns Bullet's continuous test
    // off.
    const btVector3 half = (high - low) * 0.5f;
    const btScalar smallest = record.children.empty() ? 0.0f : half[half.minAxis()];
    record.body->setCcdSweptSphereRadius(0.8f * smallest);
    record.body->setCcdMotionThreshold(0.8f * smallest);
    record.sweep_threshold = std::min(0.1f, 0.25f * smallest);

    world.addRigidBody(record.body.get(), kBodyGroup, kBodyMask);
    record.in_world = true;
    record.needs_rebuild = false;
    // After addRigidBody, which gives the body the world's gravity; the settings then have the
    // last word for one that must not fall.
    apply_body_settings(record);
    for (ColliderRecord* t : record.triggers) {
        place_trigger(*t);
    }
}

// Rigid body settings.

void WorldImpl::apply_body_settings(BodyRecord& record) {
    if (!record.body) {
        return;
    }
    const RigidBody& component = *record.component;
    btRigidBody& body = *record.body;
    body.setDamping(std::clamp(component.linear_damping_, 0.0f, 1.0f),
                    std::clamp(component.angular_damping_, 0.0f, 1.0f));
    body.setAngularFactor(component.freeze_rotation_ ? 0.0f : 1.0f);
    if (component.freeze_rotation_) {
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    int flags = body.getCollisionFlags();
    if (component.kinematic_) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass makes the body immovable to the solver. Bullet also marks it static for this,
        // which is why the other branch clears both flags.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        body.setCollisionFlags(flags);
        // The mass goes in before the gravity, because setGravity turns an acceleration into a
        // force with the body's current mass and sets no force while the mass is zero.
        body.setMassProps(component.mass_, record.inertia);
        if (component.use_gravity_) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }
    body.updateInertiaTensor();
    // A car's wheels act every step, so a car never falls asleep; a frozen body neither.
    if (component.kinematic_ || !record.wheels.empty()) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
        // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION.
        body.forceActivationState(ACTIVE_TAG);
    }
    // A sleeping body would not show its new settings until something else woke it.
    body.activate(true);
}

void WorldImpl::kinematic_changed(BodyRecord& record) {
    if (!record.body) {
        return;
    }
    btRigidBody& body = *record.body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    // Bullet works out a kinematic body's velocity from the distance between this transform and
    // the current one, so a stale value would give the body a sudden speed.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    apply_body_settings(record);
    VehicleSolver::stop_wheels(record);
}

void WorldImpl::body_shape_changed(BodyRecord& record) {
    record.needs_rebuild = true;
    structure_dirty = true;
}

// Keeping up with the scene.

void WorldImpl::sync() {
    // Structure goes first: placements are compared through owners, bodies and compounds that it
    // has just brought up to date.
    sync_structure();
    sync_placements();
}

// Colliders are bound first, then wheels, and bodies are rebuilt last, so that each compound is
// made once from its final set of children.
void WorldImpl::sync_structure() {
    if (!structure_dirty) {
        return;
    }
    structure_dirty = false;
    for (const auto& c : colliders) {
        BodyRecord* want = owner_of(c->component->game_object());
        // Unbinding comes before binding because bind adds to the new owner's lists and unbind
        // must still see the old owner to leave its lists.
        if (c->bound &&
            (c->owner != want || c->shape_dirty || c->as_trigger != c->component->is_trigger())) {
            unbind(*c);
        }
        if (!c->bound) {
            bind(*c, want);
        }
    }
    for (const auto& w : wheels) {
        BodyRecord* want = owner_of(w->component->game_object());
        if (w->owner == want) {
            continue;
        }
        if (w->owner != nullptr) {
            erase_item(w->owner->wheels, w.get());
            apply_body_settings(*w->owner);
        }
        w->owner = want;
        w->mount_known = false;  // worked out with the placements
        if (want != nullptr) {
            insert_by_serial(want->wheels, w.get());
            apply_body_settings(*want);  // a car never sleeps
        } else {
            log_error("WheelCollider on '" + w->component->game_object().name() +
                      "' has no rigid body at or above its object; it does nothing");
        }
    }
    for (const auto& b : bodies) {
        if (b->needs_rebuild || !b->body) {
            rebuild(*b);
        }
    }
    // A body below another body's object moves with that object when write_back places it, and
    // such moves are not noted. The flag makes sync_placements compare it each time, even asleep.
    for (const auto& b : bodies) {
        b->rides_on_body = false;
        for (const GameObject* p = b->component->game_object().parent(); p != nullptr;
             p = p->parent()) {
            if (body_on.contains(p)) {
                b->rides_on_body = true;
                break;
            }
        }
    }
    // Cleared again, since unbind, bind and rebuild set it through detach_from_world; left set, it
    // would make each step do the whole pass over.
    structure_dirty = false;
    placements_unknown = true;
}

// A collider bound to a body marks that body, which does the comparing for its parts. A fixed one
// goes on moved_fixed, once only thanks to its flag, however many moves reach it.
void WorldImpl::mark_object(const GameObject& object) {
    if (auto at = body_on.find(&object); at != body_on.end()) {
        at->second->moved = true;
    }
    if (auto at = colliders_on.find(&object); at != colliders_on.end()) {
        for (ColliderRecord* c : at->second) {
            if (c->owner != nullptr) {
                c->owner->moved = true;
            } else if (!c->moved) {
                c->moved = true;
                moved_fixed.push_back(c);
            }
        }
    }
}

// Marks downwards through the children and upwards to the nearest body. Moving an empty object
// that holds a car's wheel marks the car, whose loop then works out the wheel's mount again.
void WorldImpl::mark_moved(const std::vector<GameObject*>& moved) {
    std::vector<const GameObject*> below;
    for (const GameObject* o : moved) {
        // What it carries moved with it...
        below.assign(1, o);
        while (!below.empty()) {
            const GameObject* at = below.back();
            below.pop_back();
            mark_object(*at);
            below.insert(below.end(), at->children().begin(), at->children().end());
        }
        // ...and the body it rides on may carry it as a collider, trigger or wheel.
        for (const GameObject* p = o->parent(); p != nullptr; p = p->parent()) {
            if (auto at = body_on.find(p); at != body_on.end()) {
                at->second->moved = true;
                break;
            }
        }
    }
}

void WorldImpl::sync_placements() {
    // Only what can have changed is compared: bodies that are awake or kinematic (or ride on
    // another body), and whatever sits at or below an object that game code placed. A sleeping
    // prop nothing touched costs one look at its flags.
    const bool everything = placements_unknown;
    placements_unknown = false;
    // Taken even when everything is compared anyway, so that the list is emptied and the same
    // moves do not come back at the next sync.
    const std::vector<GameObject*> moved = engine.take_moved();
    if (!everything) {
        mark_moved(moved);
    }
    for (const auto& b : bodies) {
        const bool marked = b->moved;
        b->moved = false;
        if (!b->in_world) {
            continue;
        }
        if (!everything && !marked && !b->rides_on_body && !b->body->isActive() &&
            !b->body->isKinematicObject()) {
            continue;
        }
        const GameObject& object = b->component->game_object();
        // write_back stores the sum after its own changes, so a difference here means that
        // something else moved the object or one of its parents.
        const std::uint64_t revision = chain_revision(object);
        if (revision != b->revision) {
            // Game code placed the body.
            b->revision = revision;
            const btTransform frame = placed_frame(*b->component);
            b->body->setWorldTransform(frame);
            // A kinematic body keeps its old interpolation transform, so that Bullet sees the move
            // as motion and gives it a velocity. A dynamic one is put there at once, with no
            // motion in between.
            if (!b->body->isKinematicObject()) {
                b->body->setInterpolationWorldTransform(frame);
            }
            b->body->activate(true);
            world.updateSingleAabb(b->body.get());
        }
        // A collider moved or scaled under the body: its compound is made again (out of the
        // world first, as the backend may still look at the old shapes).
        bool children_moved = false;
        for (const ColliderRecord* c : b->children) {
            const GameObject& child = c->component->game_object();
            // The scale covers the parents too, so scaling the body's own object remakes the
            // compound. The revision stops below the body, so merely moving it does not.
            children_moved = children_moved || world_scale(child) != c->scale ||
                             chain_revision(child, &object) != c->revision;
        }
        if (children_moved) {
            detach_from_world(*b);
            for (ColliderRecord* c : b->children) {
                const Vec3 scale = world_scale(c->component->game_object());
                if (scale != c->scale) {
                    c->scale = scale;
                    build_shape(*c, c->component->shape(), scale);
                }
            }
            rebuild(*b);
        }
        for (ColliderRecord* t : b->triggers) {
            const std::uint64_t r = chain_revision(t->component->game_object(), &object);
            if (r != t->revision) {
                t->revision = r;
                t->local_pose =
                    placed_frame(*b->component).inverse() * collider_pose(*t->component, t->scale);
            }
            place_trigger(*t);
        }
        for (WheelRecord* w : b->wheels) {
            const std::uint64_t r = chain_revision(w->component->game_object(), &object);
            if (r != w->revision || !w->mount_known) {
                w->revision = r;
                w->mount_known = true;
                // The wheel's place in the centre-of-mass frame. With the centre of mass at (0,
                // -0.5, 0), a wheel at (1, 0, 1) on the object is mounted at (1, 0.5, 1).
                w->mount = placed_frame(*b->component).inverse() *
                           to_bt(w->component->transform().position());
            }
        }
    }
    // Fixed colliders: every one after a change of structure, else only those marked.
    std::vector<ColliderRecord*> fixed;
    // Swapped out so that marks made from here on gather in an empty list for the next sync.
    fixed.swap(moved_fixed);
    if (everything) {
        fixed.clear();
        for (const auto& c : colliders) {
            fixed.push_back(c.get());
        }
    }
    for (ColliderRecord* c : fixed) {
        c->moved = false;
        // Children of a compound and ignored colliders have no object, and triggers on bodies were
        // placed above.
        if (!c->object || c->owner != nullptr) {
            continue;
        }
        const GameObject& object = c->component->game_object();
        const std::uint64_t revision = chain_revision(object);
        if (revision == c->revision) {
            continue;
        }
        c->revision = revision;
        const Vec3 scale = world_scale(object);
        if (scale != c->scale) {
            // A new scale needs a new shape, and with it new bounds and a new proxy, so the
            // collider is bound afresh instead of being moved.
            unbind(*c);
            c->shape_dirty = true;
            bind(*c, nullptr);
        } else {
            // Called on both sides of the move: first for what rested on the collider where it
            // was, then for what it now meets. The bounds are refreshed by hand because the world
            // does not do so each step for fixed objects.
            wake_around(*c->object);
            c->object->setWorldTransform(collider_pose(*c->component, c->scale));
            world.updateSingleAabb(c->object.get());
            wake_around(*c->object);
        }
    }
}

void WorldImpl::write_back() {
    // What the simulation moved it knows already: these placements are not noted as moves.
    engine.set_noting_moves(false);
    // Turns noting on again whichever way the function is left; otherwise game code's later moves
    // would go unseen.
    struct NoteAgain {
        Engine& engine;
        ~NoteAgain() { engine.set_noting_moves(true); }
    } note_again{engine};
    for (const auto& b : bodies) {
        if (!b->in_world || b->body->isStaticOrKinematicObject() || !b->body->isActive()) {
            continue;
        }
        RigidBody& component = *b->component;
        // Undoes placed_frame: a body at (0, 2, 0), unturned, with its centre of mass at (0, -0.5,
        // 0) puts its object at (0, 2.5, 0).
        const btTransform pose = b->body->getWorldTransform() * offset(-component.center_of_mass());
        Transform& t = component.game_object().transform();
        t.set_position(to_vec3(pose.getOrigin()));
        t.set_rotation(to_quat(pose.getRotation()));
        // Without this, the next sync would take the simulation's own move for one by game code
        // and place the body again.
        b->revision = chain_revision(component.game_object());
    }
}

// Stepping.

void WorldImpl::pre_tick(btDynamicsWorld* dynamics, btScalar dt) {
    static_cast<WorldImpl*>(dynamics->getWorldUserInfo())->run_vehicles(dt);
}

// Runs inside stepSimulation, so the time counted for the wheels is also part of timings.bullet;
// the two must not be added together.
void WorldImpl::run_vehicles(float dt) {
    const auto start = measuring ? Clock::now() : Clock::time_point{};
    for (const auto& b : bodies) {
        if (b->in_world && !b->wheels.empty()) {
            vehicles.update(world, *b, dt, debug_contacts);
        }
    }
    if (measuring) {
        timings.wheels += Clock::now() - start;
    }
    // A separate pass, so that fast motion is judged only after the vehicles have been updated for
    // this tick.
    for (const auto& b : bodies) {
        if (b->in_world) {
            limit_fast_motion(world, *b, dt);
        }
    }
}

void WorldImpl::step(float dt) {
    const auto start = measuring ? Clock::now() : Clock::time_point{};
    sync();
    debug_contacts.clear();
    for (const auto& b : bodies) {
        if (b->in_world) {
            // Where the last step left `swept` set, the speed to start from is swept_velocity and
            // not what the body now holds. The flag is used up here and can be set anew during the
            // step.
            b->start_velocity = b->swept ? b->swept_velocity : b->body->getLinearVelocity();
            b->swept = false;
            b->start_angular_velocity = b->body->getAngularVelocity();
        }
    }
    const auto before_world = measuring ? Clock::now() : Clock::time_point{};
    // With zero as the number of substeps, Bullet takes a single step of exactly dt and carries no
    // time over, so pre_tick runs once for each call.
    world.stepSimulation(dt, 0, dt);
    if (measuring) {
        timings.bullet += Clock::now() - before_world;
    }
    // Before the contacts are delivered, so that hooks find the objects where this step put them.
    write_back();
    std::vector<StartedContact> started;
    contacts.scan(dispatcher, started, debug_contacts);
    ++steps;
    if (measuring) {
        ++timings.steps;
        timings.total += Clock::now() - start;
    }
    // Last, as hooks run game code that may add or remove components: by now the loops over the
    // records are done, and the time spent in hooks stays out of timings.total.
    deliver_hooks(started);
}

}  // namespace kb::physics_detail
