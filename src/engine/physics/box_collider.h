#pragma once
// A box collider: edge lengths in the object's local axes, centred on center().
#include "engine/physics/collider.h"

namespace kb {

class BoxCollider : public Collider {
    KB_COMPONENT(BoxCollider)
  public:
    BoxCollider() = default;
    explicit BoxCollider(const Vec3& size) : size_(size) {}

    const Vec3& size() const { return size_; }
    void set_size(const Vec3& size);

    ColliderShape shape() const override;

  private:
    Vec3 size_{1.0f};
};

}  // namespace kb
