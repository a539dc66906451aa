#pragma once
// The boot scene's component: fixes the frame-rate policy for the whole run, puts the time
// scale back to normal, resets the store keys that only make sense within one run, and opens
// the splash scene a tenth of a second later.
#include "engine/core/component.h"

namespace kb {

class LoadingAssets : public Component {
    KB_COMPONENT(LoadingAssets)
  public:
    static constexpr const char* kSplashScene = "Scene01";

    void start() override;
    void update() override {}
    void T1();
};

}  // namespace kb
