// Raising on_trigger_enter and on_collision_enter for the pairs that started touching. Every
// object, collider and body an event names is held before any hook runs, since a hook may
// switch off or destroy any of them (freezing the car, failing the level, loading a scene).
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet/contact_tracker.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/records.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"

namespace kb::physics_detail {

namespace {

// One party to a contact. The shared pointers keep what it names alive until the event has been
// delivered, even if a hook destroys it.
struct Side {
    std::shared_ptr<Component> collider;
    std::shared_ptr<Component> body;          // null for static scenery
    std::shared_ptr<GameObject> object;       // the collider's object
    std::shared_ptr<GameObject> body_object;  // the body's object when it is another one
    bool trigger = false;
    bool dynamic = false;
    btVector3 velocity{0, 0, 0};  // at the contact point, as they met
};

// Holds both sides together with the Collision each will be shown. Those hold raw pointers to what
// the sides own, so they stay valid when the event is moved into the list, but not beyond the
// event's life.
struct Event {
    Side a;
    Side b;
    bool trigger = false;
    Collision for_a;
    Collision for_b;
};

Side make_side(ColliderRecord& record, const btVector3& point) {
    Side side;
    Collider& collider = *record.component;
    side.collider = collider.shared_from_this();
    side.object = collider.game_object().shared_from_this();
    side.trigger = record.as_trigger;
    if (BodyRecord* owner = record.owner; owner != nullptr && owner->component != nullptr) {
        RigidBody& body = *owner->component;
        side.body = body.shared_from_this();
        // Left null when body and collider share an object, so that its components are not called
        // twice for one contact.
        if (&body.game_object() != &collider.game_object()) {
            side.body_object = body.game_object().shared_from_this();
        }
        side.dynamic = !body.is_kinematic();
        if (owner->body) {
            // Velocity of the body at the contact point, from the stored start values, as the step
            // has already changed the current ones. A spin of (0, 2, 0) with an arm of (1, 0, 0)
            // adds (0, 0, -2).
            const btVector3 arm = point - owner->body->getCenterOfMassPosition();
            side.velocity = owner->start_velocity + owner->start_angular_velocity.cross(arm);
        }
    }
    return side;
}

// normal_on_b points from b toward a, so a sign of 1 for a and -1 for b makes the normal point
// toward the receiver on either side. The relative velocity is also the receiver's view: 5 against
// -3 along an axis gives 8, and the other side gets -8.
Collision seen_from(const Side& self, const Side& other, const StartedContact& s, float sign) {
    Collision c;
    c.other_object = other.object.get();
    c.other_collider = static_cast<Collider*>(other.collider.get());
    c.other_body = static_cast<RigidBody*>(other.body.get());
    c.this_collider = static_cast<Collider*>(self.collider.get());
    c.point = to_vec3(s.point);
    c.normal = to_vec3(s.normal_on_b * sign);
    c.relative_velocity = to_vec3(self.velocity - other.velocity);
    c.impulse = s.impulse;
    return c;
}

template <class F>
void call_components(GameObject& object, const char* hook, F&& f) {
    // A copy of the list, so a hook may add or remove components without upsetting the loop.
    const std::vector<std::shared_ptr<Component>> list = object.components();
    for (const auto& c : list) {
        // Tested just before each call, because an earlier hook in this loop may have destroyed or
        // disabled the component.
        if (c->is_destroyed() || !c->is_active_and_enabled()) {
            continue;
        }
        try {
            // An exception is logged and stops here, so the remaining components and events still
            // get their hooks.
            f(*c);
        } catch (const std::exception& e) {
            log_error(std::string("Error in ") + c->class_info().name() + "." + hook + " on '" +
                      c->name() + "': " + e.what());
        } catch (...) {
            log_error(std::string("Error in ") + c->class_info().name() + "." + hook + " on '" +
                      c->name() + "'");
        }
    }
}

void trigger_side(const Side& self, const Side& other) {
    auto& entering = static_cast<Collider&>(*other.collider);
    auto call = [&](Component& c) { c.on_trigger_enter(entering); };
    call_components(*self.object, "on_trigger_enter", call);
    // The calls above may have destroyed the entering collider, in which case the body's object is
    // not told.
    if (self.body_object && !entering.is_destroyed()) {
        call_components(*self.body_object, "on_trigger_enter", call);
    }
}

void collision_side(const Side& self, const Collision& collision) {
    auto call = [&](Component& c) { c.on_collision_enter(collision); };
    call_components(*self.object, "on_collision_enter", call);
    if (self.body_object) {
        call_components(*self.body_object, "on_collision_enter", call);
    }
}

}  // namespace

// Works in two passes: the first turns every record into an event that owns what it needs, the
// second runs hooks and reads only those events. Hooks may unregister components, so the record
// pointers in `started` must not be used once the second pass has begun.
void deliver_hooks(const std::vector<StartedContact>& started) {
    if (started.empty()) {
        return;
    }
    std::vector<Event> events;
    events.reserve(started.size());
    for (const StartedContact& s : started) {
        Event e;
        e.a = make_side(*s.a, s.point);
        e.b = make_side(*s.b, s.point);
        // One trigger is enough to make the contact a trigger event, which carries no Collision.
        e.trigger = e.a.trigger || e.b.trigger;
        if (!e.trigger && !e.a.dynamic && !e.b.dynamic) {
            continue;  // a frozen body resting against scenery is no collision
        }
        if (!e.trigger) {
            e.for_a = seen_from(e.a, e.b, s, 1.0f);
            e.for_b = seen_from(e.b, e.a, s, -1.0f);
        }
        events.push_back(std::move(e));
    }
    for (const Event& e : events) {
        // A hook of an earlier event may have destroyed either collider; the event is then dropped
        // for both sides.
        if (e.a.collider->is_destroyed() || e.b.collider->is_destroyed()) {
            continue;
        }
        if (e.trigger) {
            // The trigger's side hears first.
            const bool a_first = e.a.trigger;
            // When both sides are triggers, a goes first.
            trigger_side(a_first ? e.a : e.b, a_first ? e.b : e.a);
            if (!e.a.collider->is_destroyed() && !e.b.collider->is_destroyed()) {
                trigger_side(a_first ? e.b : e.a, a_first ? e.a : e.b);
            }
        } else {
            collision_side(e.a, e.for_a);
            // The second side is told only if both colliders outlived the first side's hooks.
            if (!e.a.collider->is_destroyed() && !e.b.collider->is_destroyed()) {
                collision_side(e.b, e.for_b);
            }
        }
    }
}

}  // namespace kb::physics_detail
