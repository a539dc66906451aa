#pragma once
// The placement of a scene object: local pose relative to its parent, world pose derived.
#include "engine/core/math_types.h"

namespace kb {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    const Vec3& local_position() const { return local_position_; }
    const Quat& local_rotation() const { return local_rotation_; }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_position(const Vec3& p);
    void set_local_rotation(const Quat& q);
    void set_local_scale(const Vec3& s);
    Vec3 local_euler_angles() const;
    void set_local_euler_angles(const Vec3& degrees);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler_angles() const;
    void set_position(const Vec3& p);
    void set_rotation(const Quat& q);
    void set_euler_angles(const Vec3& degrees);
    void set_position_and_rotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Turn so that +z points at `target` (world space), keeping `up` as close as it can.
    void look_at(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
    void rotate(const Vec3& euler_degrees);  // in local space, like a turn of the object itself

    Mat4 local_matrix() const;
    Mat4 world_matrix() const;
    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;
    Vec3 transform_direction(const Vec3& local) const { return rotation() * local; }

    // Counts every change of this transform's own local pose; moving a parent does not count.
    unsigned revision() const { return revision_; }

    // Forgets the world matrix worked out for this transform and everything below it (its
    // own pose or its place in the hierarchy changed).
    void forget_world() const;

  private:
    Transform* parent_transform() const;

    GameObject& owner_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1.0f};
    unsigned revision_ = 0;
    // The world matrix as last worked out; a transform that knows it has parents that know
    // theirs, so forgetting stops at the first one below that does not.
    mutable Mat4 world_{1.0f};
    mutable bool world_known_ = false;
};

}  // namespace kb
