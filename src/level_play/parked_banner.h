#pragma once
// Sits on a level's finish camera: while that camera shows the parked car (the 4 s between
// the car counting as parked and the completion panel) a "Parked!" banner is up, and a
// chime sounds as it appears. The layouts are built when first switched on, after the
// screen, so the banner is the scene's one, set class-wide when the screen is built.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class AudioSource;

class ParkedBanner : public Component {
    KB_COMPONENT(ParkedBanner)
  public:
    static Ref<GameObject> banner;
    Ref<AudioSource> chime;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace kb
