#pragma once
// Marks a barrier in a layout; touching it changes nothing by itself (the car's hazard
// sensor is what reacts to the "Barrier" tag).
#include "engine/core/component.h"

namespace kb {

class CheckBarrier : public Component {
    KB_COMPONENT(CheckBarrier)
  public:
    void on_collision_enter(const Collision& /*collision*/) override {}
};

}  // namespace kb
