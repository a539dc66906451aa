#pragma once
// The hazard sensor on the player's car: touching anything tagged "Barrier" holds the car,
// plays the crash sound and fails the level 2 s later. It keeps the car's poses of the last
// 2 s, and in the 2 s before the failure panel it plays them back at 1x (an instant replay
// of the approach), ending on the pose of the contact; a tap, space or return skips to it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

class GameManager;
class Vehicle;

class CheckObstacles : public Component {
    KB_COMPONENT(CheckObstacles)
  public:
    Ref<GameManager> gameController;  // looked up at start
    Ref<Vehicle> controler;           // looked up at start

    // The car's pose as recorded each physics step.
    struct Pose {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    static constexpr float kReplaySeconds = 2.0f;
    // The driving screen's "Replay" banner, shown while the replay runs (set class-wide when
    // the screen is built, as the layouts come later).
    static Ref<GameObject> replayBanner;

    void start() override;
    void fixed_update() override;
    void update() override;
    void on_collision_enter(const Collision& collision) override;
    void fail();

    bool replaying() const { return replaying_; }
    const std::vector<Pose>& recorded() const { return poses_; }
    // Where the car was held at the contact: the replay ends there.
    const Pose& contact_pose() const { return contact_; }

  private:
    void show(const Pose& pose);
    void end_replay();

    std::vector<Pose> poses_;   // the last 2 s, oldest first
    std::vector<Pose> replay_;  // what is being played back
    Pose contact_;              // where the car was held at the contact
    bool replaying_ = false;
    bool started_replay_ = false;
    float replay_time_ = 0.0f;
};

}  // namespace kb
