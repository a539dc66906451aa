#pragma once
// A sphere collider of the given radius, centred on center().
#include "engine/physics/collider.h"

namespace kb {

class SphereCollider : public Collider {
    KB_COMPONENT(SphereCollider)
  public:
    SphereCollider() = default;
    explicit SphereCollider(float radius) : radius_(radius) {}

    float radius() const { return radius_; }
    void set_radius(float radius);

    ColliderShape shape() const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace kb
