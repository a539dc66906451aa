#pragma once
// A capsule collider: a cylinder with hemispherical caps along one local axis. Its height is
// measured end to end, caps included, and is never less than twice the radius.
#include "engine/physics/collider.h"

namespace kb {

class CapsuleCollider : public Collider {
    KB_COMPONENT(CapsuleCollider)
  public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, Axis axis = Axis::Y)
        : radius_(radius), height_(height), axis_(axis) {}

    float radius() const { return radius_; }
    void set_radius(float radius);
    float height() const { return height_; }
    void set_height(float height);
    Axis axis() const { return axis_; }
    void set_axis(Axis axis);

    ColliderShape shape() const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Axis axis_ = Axis::Y;
};

}  // namespace kb
