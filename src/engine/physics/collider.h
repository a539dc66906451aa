#pragma once
// The base of every collider: the shape of an object for contacts, triggers and queries.
// A collider moves with the nearest rigid body at or above its object; with none it is static
// scenery. A trigger collider pushes nothing: it reports what enters it. Enabling the
// component (or activating its object) puts it in the physics world, disabling takes it out.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class PhysicsWorld;
class RigidBody;

namespace physics_detail {
struct ColliderRecord;
struct WorldImpl;
}  // namespace physics_detail

// A collider's shape in its object's local space, before the object's scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 size{1.0f};                                 // box: edge lengths (m)
    float radius = 0.5f;                             // sphere and capsule (m)
    float height = 2.0f;                             // capsule: end to end, caps included (m)
    int axis = 1;                                    // capsule: 0 = x, 1 = y, 2 = z
    const std::vector<Vec3>* vertices = nullptr;     // mesh
    const std::vector<unsigned>* indices = nullptr;  // mesh: three per triangle
};

class Collider : public Component {
  public:
    ~Collider() override;

    bool is_trigger() const { return trigger_; }
    void set_trigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's local space (m).
    const Vec3& center() const { return center_; }
    void set_center(const Vec3& center);
    // Surface friction (Coulomb coefficient, combined by product) and bounciness (0 to 1).
    float friction() const { return friction_; }
    void set_friction(float friction);
    float bounciness() const { return bounciness_; }
    void set_bounciness(float bounciness);

    // The rigid body this collider moves with, or null for static scenery.
    RigidBody* attached_rigid_body() const;

    virtual ColliderShape shape() const = 0;

    void on_enable() override;
    void on_disable() override;

  protected:
    // Derived classes call this when their shape's values change.
    void shape_changed();

  private:
    friend struct physics_detail::WorldImpl;

    bool trigger_ = false;
    Vec3 center_{0.0f};
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderRecord* record_ = nullptr;
};

}  // namespace kb
