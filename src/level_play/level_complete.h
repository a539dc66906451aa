#pragma once
// The finish zone of a level layout: when the player's car drives in, it holds the car
// still, shows the finish camera and, 4 s later, completes the level.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class GameManager;
class Vehicle;

class LevelComplete : public Component {
    KB_COMPONENT(LevelComplete)
  public:
    Ref<GameManager> gameController;  // looked up at start
    Ref<Vehicle> controler;           // looked up at start
    Ref<GameObject> endCam;           // the finish camera

    void start() override;
    void on_trigger_enter(Collider& other) override;
    void complete();

  private:
    bool reached_ = false;  // the finish counts once per visit of the scene
};

}  // namespace kb
