#include "app/autopilot/route_follower.h"

#include <algorithm>
#include <cmath>

namespace kb {

namespace {

constexpr float kKmh = 1.0f / 3.6f;
constexpr float kStill = 0.08f;           // m/s: slow enough to change gear
constexpr float kShiftSeconds = 1.0f;     // a stop and a gear change, for the time plan
constexpr float kAccelerateBelow = 0.12;  // m/s under the plan: press the accelerator
constexpr float kBrakeAbove = 0.35f;      // m/s over the plan: press the brake

Vec2 flat(const Vec3& v) {
    return {v.x, v.z};
}

float cross(const Vec2& a, const Vec2& b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

RouteFollower::RouteFollower(const Vec2& start, const std::vector<RoutePoint>& route,
                             const FollowerSettings& settings)
    : settings_(settings) {
    Vec2 from = start;
    for (const RoutePoint& point : route) {
        const Vec2 to = flat(point.position);
        const float length = glm::length(to - from);
        if (length < 0.01f) {
            continue;  // a point on top of the last one adds nothing to follow
        }
        legs_.push_back({from, to, point.reverse, point.speed_kmh * kKmh, length});
        from = to;
    }
    done_ = legs_.empty();
}

int RouteFollower::run_end(int leg) const {
    int end = leg;
    while (end + 1 < static_cast<int>(legs_.size()) &&
           legs_[end + 1].reverse == legs_[leg].reverse) {
        ++end;
    }
    return end;
}

Vec2 RouteFollower::point_along(int leg, float t, float distance) const {
    const int last = run_end(leg);
    float left = distance + t * legs_[leg].length;
    for (int j = leg; j <= last; ++j) {
        const Leg& l = legs_[j];
        if (left <= l.length || j == last) {
            // Past the end of the stretch the point runs on along its last leg, so the car
            // comes into the stop (or the bay) straight.
            return l.from + (l.to - l.from) * (left / l.length);
        }
        left -= l.length;
    }
    return legs_[last].to;
}

float RouteFollower::target_speed(int leg, float t) const {
    const float a = settings_.plan_decel;
    float speed = legs_[leg].speed;
    float ahead = (1.0f - t) * legs_[leg].length;
    const int last = run_end(leg);
    for (int j = leg + 1; j <= last; ++j) {
        speed = std::min(speed, std::sqrt(legs_[j].speed * legs_[j].speed + 2.0f * a * ahead));
        ahead += legs_[j].length;
    }
    // Every stretch of one gear ends in a stop: a gear change, or the end of the route.
    const float to_stop = std::max(0.0f, ahead - settings_.stop_distance);
    return std::min(speed, std::max(settings_.creep, std::sqrt(2.0f * a * to_stop)));
}

DriveCommand RouteFollower::update(const CarPose& pose) {
    DriveCommand command;
    if (done_) {
        command.brake = true;
        command.done = true;
        return command;
    }
    const float yaw = glm::radians(pose.yaw);
    const Vec2 forward(std::sin(yaw), std::cos(yaw));
    const Vec2 rear = pose.position - forward * (0.5f * settings_.wheelbase);

    // Stand still in the wrong gear: brake, then change it.
    if (pose.reverse_gear != legs_[leg_].reverse) {
        command.brake = true;
        command.shift = std::fabs(pose.speed) < kStill;
        return command;
    }

    // Where the car's centre is along its stretch: the nearest of this leg and the next two.
    const int last = run_end(leg_);
    float t = 0.0f;
    float best = 1e9f;
    int best_leg = leg_;
    for (int j = leg_; j <= std::min(leg_ + 2, last); ++j) {
        const Leg& l = legs_[j];
        const Vec2 dir = (l.to - l.from) / l.length;
        const float raw = glm::dot(pose.position - l.from, dir) / l.length;
        const Vec2 nearest = l.from + (l.to - l.from) * std::clamp(raw, 0.0f, 1.0f);
        const float d = glm::length(pose.position - nearest);
        if (d < best - 0.05f) {
            best = d;
            best_leg = j;
            t = raw;
        }
    }
    leg_ = best_leg;
    while (t >= 1.0f && leg_ < last) {
        const Leg& next = legs_[leg_ + 1];
        t = glm::dot(pose.position - next.from, (next.to - next.from) / next.length) / next.length;
        ++leg_;
    }
    off_route_ = best;
    float remaining = (1.0f - t) * legs_[leg_].length;
    for (int j = leg_ + 1; j <= last; ++j) {
        remaining += legs_[j].length;
    }

    if (remaining <= settings_.stop_distance) {
        command.brake = true;
        if (last + 1 >= static_cast<int>(legs_.size())) {
            done_ = true;
            command.done = true;
        } else if (std::fabs(pose.speed) < kStill) {
            leg_ = last + 1;  // the next frame finds the wrong gear and changes it
        }
        return command;
    }

    // Steering: the arc from the rear axle, tangent to the car, through a point ahead on the
    // route. The same arc serves when reversing, with the point behind the car.
    const float speed = std::fabs(pose.speed);
    const float lookahead =
        std::clamp(settings_.min_lookahead + settings_.lookahead_per_speed * speed,
                   settings_.min_lookahead, settings_.max_lookahead);
    const Vec2 target = point_along(leg_, std::clamp(t, 0.0f, 1.0f), lookahead);
    const Vec2 to_target = target - rear;
    const float reach = std::max(glm::dot(to_target, to_target), 0.25f);
    // Positive to the right of the car's heading (the right is (cos, -sin) of the yaw).
    const float lateral = -cross(forward, to_target);
    const float curvature = 2.0f * lateral / reach;
    command.steer = std::clamp(glm::degrees(std::atan(settings_.wheelbase * curvature)),
                               -settings_.max_steer, settings_.max_steer);

    // Speed: accelerate below the plan, brake well above it, otherwise roll.
    const float planned = target_speed(leg_, std::clamp(t, 0.0f, 1.0f));
    const float along = legs_[leg_].reverse ? -pose.speed : pose.speed;
    if (along < planned - kAccelerateBelow) {
        command.accelerate = true;
    } else if (along > planned + kBrakeAbove) {
        command.brake = true;
    }
    return command;
}

float RouteFollower::planned_seconds() const {
    float seconds = 0.0f;
    for (std::size_t i = 0; i < legs_.size(); ++i) {
        seconds += legs_[i].length / legs_[i].speed;
        if (i + 1 < legs_.size() && legs_[i + 1].reverse != legs_[i].reverse) {
            seconds += kShiftSeconds;
        }
    }
    return seconds;
}

}  // namespace kb
