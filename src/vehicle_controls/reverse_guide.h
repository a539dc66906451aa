#pragma once
// Guide lines on the ground behind the car while reversing: two lines a car's width apart,
// `length` metres long, that bend along the path the car will take with
// its front wheels' present steering. Near the car they are drawn warm, further out cool, so
// the distance reads at a glance. Whether they are drawn is the player's choice for the run
// (`enabled`), made on the settings and pause panels. They show in both views: in the behind
// view the car's own body hides the first few metres, the high view shows them whole.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

class CarController;

class ReverseGuide : public Component {
    KB_COMPONENT(ReverseGuide)
  public:
    static constexpr int kSegments = 10;  // per line
    // The player's choice, for the run (not yet kept between runs).
    static bool enabled;

    Ref<CarController> car;
    float trackWidth = 1.7f;     // m between the lines
    float wheelbase = 2.6f;      // m, front to rear axle
    float rearOverhang = 2.15f;  // m from the car's origin back to where the lines start
    float length = 6.0f;         // m
    float groundHeight = 0.03f;  // world height of the painted lines (m)

    void start() override;
    void late_update() override;
    void on_disable() override;

    bool shown() const { return shown_; }
    // A point `s` metres back along the path of the rear of the car, `offset` metres to the
    // right of it, in the car's own frame (x right, z forward), for front wheels steered by
    // `steer` degrees.
    static Vec2 path_point(float s, float offset, float steer, float wheelbase);

  private:
    void show(bool on);

    std::vector<Ref<GameObject>> segments_;
    bool shown_ = false;
};

}  // namespace kb
