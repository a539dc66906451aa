#pragma once
// Keeps the player's car's poses of the last 2 s of driving, one per physics step, for the
// instant replay. It records only while the car moves under physics: the first time the car
// is held still (a finish or a barrier contact) the take is final for the visit, so what
// happens after the hold (the car let go on the completion panel) never overwrites it.
#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

// The car's placement at one physics step.
struct CarPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class RigidBody;

class PoseRecorder : public Component {
    KB_COMPONENT(PoseRecorder)
  public:
    static constexpr float kSeconds = 2.0f;

    void start() override;
    void fixed_update() override;

    // Records one pose (the physics step does this); the oldest goes once 2 s are kept.
    void record(const CarPose& pose);
    // The poses kept, oldest first.
    std::vector<CarPose> take() const;
    std::size_t size() const { return count_; }
    // The game time between two recorded poses.
    float step_seconds() const { return step_; }
    // Whether the take is final: the car has been held still once in this visit.
    bool closed() const { return closed_; }

  private:
    Ref<RigidBody> body_;        // the car's body, found at start
    std::vector<CarPose> ring_;  // a fixed ring of 2 s of steps
    std::size_t next_ = 0;       // where the next pose goes
    std::size_t count_ = 0;      // how many of the ring's places hold a pose
    float step_ = 0.02f;
    bool closed_ = false;
};

}  // namespace kb
