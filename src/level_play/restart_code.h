#pragma once
// The level restorer: for the first seconds after it starts, every frame it shows the layout
// of the level stored in "CLevel" (1 to 15) and hides the others, and switches the car and the
// camera on. As "CLevel" outlives the scene, reloading the scene comes back to that level.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class RestartCode : public Component {
    KB_COMPONENT(RestartCode)
  public:
    static constexpr int kLevels = 15;
    static constexpr float kRestoreSeconds = 2.0f;

    Ref<GameObject> PlayerCar;
    Ref<GameObject> MainCam;
    // Entry k is the layout of level k; entry 0 belongs to no level. (The level manager's
    // list is numbered from 0 for level 1: the two are never the same list.)
    std::vector<Ref<GameObject>> Levels;
    bool Check_Level = false;
    static bool Cam;
    int i = 0;

    void start() override;
    void update() override;

    void T11() { Check_Level = false; }
    void T1() {}
    // Restores again, now and for the next seconds: the chooser calls it once a level is
    // picked, so the layout shows even when the first restoring has long stopped.
    void Restore();

  private:
    void restoring_pass();
};

}  // namespace kb
