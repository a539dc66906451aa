#pragma once
// The in-scene level chooser: a panel of fifteen level buttons and a back button. A level
// button reports the start of a level to the analytics service (with the level stored by the
// previous choice), shows the loading overlay and closes the panel; a second later it stores
// the level in "CLevel", switches the camera and the car on, closes the overlay and has the
// level restorer show the level's layout.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class RestartCode;

class SelectLevel : public Component {
    KB_COMPONENT(SelectLevel)
  public:
    static constexpr int kLevels = 15;
    static constexpr float kLoadingSeconds = 1.0f;

    AudioClipPtr Click;
    Ref<GameObject> PlayerCar;
    Ref<GameObject> MainCamera;
    Ref<GameObject> LoadingPannel;
    Ref<GameObject> Pannel;
    int count = 0;
    static bool OnlyOnce1;
    bool OnlyOnce = false;
    // The scene's level restorer: a level chosen after its restoring has stopped would
    // otherwise leave the car in an empty yard until the scene is loaded again.
    Ref<RestartCode> restorer;

    void start() override;

    // Level button N (1 to 15): the operations Level1 ... Level15, and their steps a second
    // later, Le1 ... Le15.
    template <int N>
    void Level() {
        level(N);
    }
    template <int N>
    void Le() {
        le(N);
    }
    void level(int n);
    void le(int n);
    void Back();

  private:
    void click();
};

}  // namespace kb
