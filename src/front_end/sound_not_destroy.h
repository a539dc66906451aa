#pragma once
// Keeps its object (the menu music) alive across scene loads. Only the first such object that
// wakes in a run takes the once-per-run token "Check_Sound" and survives; a copy met later in
// the same run stays an ordinary object of its scene.
#include "engine/core/component.h"

namespace kb {

class SoundNotDestroy : public Component {
    KB_COMPONENT(SoundNotDestroy)
  public:
    void awake() override;
};

}  // namespace kb
