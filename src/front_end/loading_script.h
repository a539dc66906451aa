#pragma once
// The splash scene's component: opens the menu scene 7 s after the splash starts. Nothing
// cancels it, so the splash always runs its full time.
#include "engine/core/component.h"

namespace kb {

class LoadingScript : public Component {
    KB_COMPONENT(LoadingScript)
  public:
    static constexpr float kSplashSeconds = 7.0f;

    void start() override;
    void Loading();
};

}  // namespace kb
