#pragma once
// What the player sees and hears at the moment their car hits a barrier, before the failure
// panel opens: the barrier blinks (it becomes `CarController::collisionObject` and the
// driving controls' `Blink` routine starts on it) and the camera gives a short shake. The
// crash sound is the level's own. Only the first barrier of a visit blinks.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"

namespace kb {

class CameraShake;

class HitFeedback : public Component {
    KB_COMPONENT(HitFeedback)
  public:
    Ref<CameraShake> cameraShake;
    // The blink's bright look: a warm white glow that reads on any barrier colour.
    Material highlight = [] {
        Material m = Material::colored({1.0f, 0.96f, 0.75f, 1.0f});
        m.emission = {0.85f, 0.8f, 0.5f};
        return m;
    }();

    void on_collision_enter(const Collision& collision) override;

    bool hit() const { return hit_; }

  private:
    bool hit_ = false;
};

}  // namespace kb
