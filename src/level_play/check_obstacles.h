#pragma once
// The hazard sensor on the player's car: touching anything tagged "Barrier" holds the car,
// plays the crash sound and fails the level 2 s later. The first contact also starts the
// car's instant replay of its last 2 s, framing the touched object, which blinks; it fits in
// those 2 s, so the failure keeps its time. A later contact does not restart it, and what the
// replayed car touches on its way in again is not a new contact.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class GameManager;
class Vehicle;

class CheckObstacles : public Component {
    KB_COMPONENT(CheckObstacles)
  public:
    Ref<GameManager> gameController;  // looked up at start
    Ref<Vehicle> controler;           // looked up at start

    void start() override;
    void on_collision_enter(const Collision& collision) override;
    void fail();

  private:
    bool replay_started_ = false;
};

}  // namespace kb
