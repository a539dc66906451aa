#pragma once
// The finish bay of a level layout: it watches the car found at start, and once the car has
// stood parked inside the bay's lines for a moment it holds the car still, shows the finish
// camera and, 4 s later, completes the level; the car is released once the completion panel
// may open (the finish's save on disk). The component's object stands at the bay's centre,
// turned with it; its +z is the bay's length.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "level_play/park_judge.h"

namespace kb {

class GameManager;
class Vehicle;

// How the car stood in the bay when it was judged parked.
struct ParkResult {
    bool parked = false;
    float across = 0.0f;   // m, the car's centre off the bay's centre across the bay
    float along = 0.0f;    // m, along it
    float angle = 0.0f;    // degrees between the car's length and the bay's, 0 to 90
    double seconds = 0.0;  // game time from the level's start to the moment it counted
};

class LevelComplete : public Component {
    KB_COMPONENT(LevelComplete)
  public:
    Ref<GameManager> gameController;  // looked up at start
    Ref<Vehicle> controler;           // looked up at start
    Ref<GameObject> endCam;           // the finish camera
    Vec2 bay_size{2.7f, 5.6f};        // the painted bay, m (across, along)
    float par_s = 0.0f;               // the level's par time, s (0: none)

    void start() override;
    void fixed_update() override;
    void update() override;
    // Has the level manager pay the finish and open the completion panel, then releases the
    // car and puts the finish camera away once the panel may open (the finish's save on
    // disk; else it tries again each frame).
    void complete();

    // What the bay's looks show: the car wholly inside, and how much of the hold is done.
    bool car_inside() const { return judge_.inside(); }
    float hold_fill() const { return judge_.fill(); }
    const ParkResult& result() const { return result_; }
    // The stars of the finish, 1 to 3; 0 before it.
    int stars() const;
    const ParkRule& rule() const { return judge_.rule(); }

  private:
    ParkJudge judge_;
    ParkResult result_;
    double started_ = 0.0;
    bool holding_ = false;  // the level is completed and its save is still on its way

    void release_when_shown();
};

}  // namespace kb
