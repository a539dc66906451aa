#pragma once
// Puts the player's car at the layout's start: a world position and a rotation relative to
// the car's parent, once, when the layout starts.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class PlayerPosition : public Component {
    KB_COMPONENT(PlayerPosition)
  public:
    Ref<GameObject> Player;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // world position
    float a = 0.0f, b = 0.0f, c = 0.0f;  // Euler degrees about the parent's axes

    void start() override;
};

}  // namespace kb
