#pragma once
// The vehicle component: sits on a car's root object, next to its rigid body, and knows the
// car's four wheels. Level triggers find the player's car through it and freeze or release
// its rigid body.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class RigidBody;
class WheelCollider;

enum class WheelSlot { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };

class Vehicle : public Component {
    KB_COMPONENT(Vehicle)
  public:
    // The rigid body on the same object. Throws std::logic_error if there is none.
    RigidBody& rigid_body() const;
    RigidBody* find_rigid_body() const;

    // The wheel in a slot, or null when the slot is empty (or its wheel is gone).
    WheelCollider* wheel(WheelSlot slot) const;
    void set_wheel(WheelSlot slot, WheelCollider& wheel);
    // The wheels in the slots, front left first; empty slots are skipped.
    std::vector<WheelCollider*> wheels() const;

    // Speed of the body in km/h (what the dashboard shows) and along its forward axis (m/s).
    float speed_kmh() const;
    float forward_speed() const;

  private:
    std::array<Ref<WheelCollider>, 4> wheels_;
};

}  // namespace kb
