#pragma once
// A zone that stores 1 under its key in the saved progress each time the player's car
// enters it.
#include <string>

#include "engine/core/component.h"

namespace kb {

class PlayerPref1 : public Component {
    KB_COMPONENT(PlayerPref1)
  public:
    std::string Key;

    void on_trigger_enter(Collider& other) override;
};

}  // namespace kb
