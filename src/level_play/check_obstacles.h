#pragma once
// The hazard sensor on the player's car: touching anything tagged "Barrier" holds the car,
// plays the crash sound and fails the level 2 s later.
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
};

}  // namespace kb
