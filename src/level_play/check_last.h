#pragma once
// When its layout starts, hides one object and then shows another.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class CheckLast : public Component {
    KB_COMPONENT(CheckLast)
  public:
    Ref<GameObject> N1;   // hidden at start
    Ref<GameObject> N15;  // shown at start

    void start() override;
};

}  // namespace kb
