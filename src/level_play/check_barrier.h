#pragma once
// Marks a barrier in a layout; touching it changes nothing by itself (the car's hazard
// sensor is what reacts to the "Barrier" tag). It names the barrier for the failure panel.
#include <string>

#include "engine/core/component.h"

namespace kb {

class CheckBarrier : public Component {
    KB_COMPONENT(CheckBarrier)
  public:
    std::string what;  // how the failure panel names it: "a cone", "the wall"

    void on_collision_enter(const Collision& /*collision*/) override {}
};

}  // namespace kb
