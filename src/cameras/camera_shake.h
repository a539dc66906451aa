#pragma once
// A short shake of the camera it sits on, for a hit: for `duration` seconds of game time the
// camera is pushed off its place by up to `amplitude` metres, fading out. It runs after the
// chase camera has placed the camera and takes its push back off before the next frame's
// placing, so the chase camera's easing never sees it.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class CameraShake : public Component {
    KB_COMPONENT(CameraShake)
  public:
    float duration = 0.45f;
    float amplitude = 0.18f;

    void Shake();
    bool shaking() const { return left_ > 0.0f; }

    void update() override;
    void late_update() override;

  private:
    float left_ = 0.0f;
    float phase_ = 0.0f;
    Vec3 offset_{0.0f};
};

}  // namespace kb
