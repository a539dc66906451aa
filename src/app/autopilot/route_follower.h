#pragma once
// The autopilot's driver: follows a level's route with the controls a player has, the
// steering angle, the accelerator, the brake and the reverse gear. Steering is pure pursuit
// from the rear axle toward a point a little way along the route, which works the same when
// reversing; speed follows a plan that slows for slower stretches ahead and comes to a stop
// where the gear changes, corrected every frame from the measured speed.
#include <vector>

#include "engine/core/math_types.h"
#include "levels/level_file.h"

namespace kb {

// The car as the autopilot sees it: ground position (x, z), heading and speed.
struct CarPose {
    Vec2 position{0.0f};  // the car's centre, world (x, z)
    float yaw = 0.0f;     // degrees, positive turns +z toward +x
    float speed = 0.0f;   // m/s along the heading; negative while rolling backwards
    bool reverse_gear = false;
};

// What the autopilot's hands and feet do this frame.
struct DriveCommand {
    float steer = 0.0f;  // front wheel angle wanted, degrees, positive right
    bool accelerate = false;
    bool brake = false;
    bool shift = false;  // press the reverse button: the car is still and in the wrong gear
    bool done = false;   // the end of the route is reached
};

struct FollowerSettings {
    float wheelbase = 2.6f;             // m, front to rear axle; the car's centre is midway
    float max_steer = 50.0f;            // degrees
    float plan_decel = 0.7f;            // m/s², for the stops and slow-downs of the speed plan
    float creep = 0.45f;                // m/s, the least speed while a stop is still ahead
    float stop_distance = 0.2f;         // m from a stop at which the car brakes to a halt
    float min_lookahead = 2.2f;         // m
    float lookahead_per_speed = 0.35f;  // s
    float max_lookahead = 4.5f;         // m
};

class RouteFollower {
  public:
    RouteFollower(const Vec2& start, const std::vector<RoutePoint>& route,
                  const FollowerSettings& settings = {});

    DriveCommand update(const CarPose& pose);

    // The stretch being driven (0 for the one from the start to the first point).
    int leg() const { return leg_; }
    bool finished() const { return done_; }
    // Game time the route takes at its target speeds, with the gear changes.
    float planned_seconds() const;
    // How far the rear axle is from the route now, m.
    float off_route() const { return off_route_; }

  private:
    struct Leg {
        Vec2 from, to;
        bool reverse;
        float speed;  // m/s
        float length;
    };
    int run_end(int leg) const;  // last leg of the stretch of one gear that `leg` is in
    Vec2 point_along(int leg, float t, float distance) const;
    float target_speed(int leg, float t) const;

    std::vector<Leg> legs_;
    FollowerSettings settings_;
    int leg_ = 0;
    bool done_ = false;
    float off_route_ = 0.0f;
};

}  // namespace kb
