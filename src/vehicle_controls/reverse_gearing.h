#pragma once
// The reverse gear's low gearing: backing up, the drivetrain's power fades out over the last
// `fadeBand` km/h below `topSpeed`, as an engine at the top of a low gear can push no faster,
// so the car reverses at walking pace whatever the pedal does. Forward, every wheel gets its
// full `forwardPower`.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class RigidBody;
class WheelCollider;

class ReverseGearing : public Component {
    KB_COMPONENT(ReverseGearing)
  public:
    std::vector<Ref<WheelCollider>> wheels;
    Ref<RigidBody> body;
    float forwardPower = 5000.0f;  // W per wheel
    float topSpeed = 10.0f;        // km/h in reverse
    float fadeBand = 3.0f;         // km/h over which the power fades to nothing

    void fixed_update() override;

    // The power each wheel may give (W) for a car backing up at `backing_kmh` (negative when
    // it rolls forward) with the reverse gear in or not.
    float power_for(bool in_reverse, float backing_kmh) const;
};

}  // namespace kb
