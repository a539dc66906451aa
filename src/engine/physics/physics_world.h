#pragma once
// The physics world: an engine system that steps rigid bodies, colliders and wheels on the
// engine's fixed 0.02 s steps (none while the time scale is 0), with gravity 9.81 m/s² down,
// and raises trigger and collision hooks from inside the step. The same inputs give the same
// results on the same build.
//
//   engine.add_system<PhysicsWorld>(engine);
//
// Hooks: on_trigger_enter(other) runs once when a collider starts overlapping a trigger, on
// the components of the trigger's object and of the entering collider's object (and of that
// collider's rigid body object, if another). on_collision_enter(collision) runs once when two
// colliders start touching, on each side's collider object and rigid body object. Leaving and
// coming back (or switching an object off and on) raises them again.
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math_types.h"
#include "engine/physics/collision.h"

namespace kb {

class Engine;

namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void physics_step(float dt) override;

    Vec3 gravity() const;
    void set_gravity(const Vec3& gravity);

    // Closest hit of a ray (direction need not be unit length) within max_distance metres.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                      const QueryFilter& filter = {}) const;
    // Closest hit of a sphere swept from origin; distance is how far its centre travelled.
    std::optional<RaycastHit> sphere_cast(const Vec3& origin, float radius, const Vec3& direction,
                                          float max_distance, const QueryFilter& filter = {}) const;

    // Contact points of the last step, wheel contacts included, for drawing.
    const std::vector<ContactPoint>& debug_contacts() const;

    long step_count() const;

    // Where the time of the steps went, summed since the last reset (when measuring is on).
    struct Timings {
        long steps = 0;
        std::chrono::nanoseconds total{0};   // whole physics_step
        std::chrono::nanoseconds bullet{0};  // the world step, wheels included
        std::chrono::nanoseconds wheels{0};  // the wheels' queries and tyre solve
    };
    void set_measuring(bool on);
    // Finds the wheels' ground with the general convex sweep alone, as a yardstick for the
    // cheaper exact query (measurements and comparisons only).
    void set_general_wheel_sweeps(bool on);
    const Timings& timings() const;
    void reset_timings();

    Engine& engine() const;
    // Engine-internal: the backend, for the physics components.
    physics_detail::WorldImpl& impl() const { return *impl_; }

  private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace kb
