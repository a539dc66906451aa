/*
 * Sets every wheel's drive power limit at each physics step, from the gear and the car's speed
 * backwards. fixed_update() measures the speed and power_for() turns it into watts.
 */
#include "vehicle_controls/reverse_gearing.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle_controls/car_controller.h"

namespace kb {

namespace {

// A wheel's power limit of 0 means no limit at all, so "no power" is a single watt.
constexpr float kNoPower = 1.0f;

}  // namespace

float ReverseGearing::power_for(bool in_reverse, float backing_kmh) const {
    if (!in_reverse) {
        return forwardPower;
    }
    // With the defaults, full power lasts up to 7 km/h; at 9 km/h the fade is (10 - 9) / 3,
    // leaving about 1667 W.
    const float fade = std::clamp((topSpeed - backing_kmh) / std::max(fadeBand, 0.01f), 0.0f, 1.0f);
    return std::max(kNoPower, forwardPower * fade);
}

void ReverseGearing::fixed_update() {
    float backing = 0.0f;
    if (body) {
        // Negated so that backing up is positive; 3.6 turns m/s into km/h. Without a body it stays
        // 0.
        backing = -glm::dot(body->velocity(), transform().forward()) * 3.6f;
    }
    const float power = power_for(CarController::reverse, backing);
    for (const Ref<WheelCollider>& wheel : wheels) {
        if (wheel) {
            wheel->max_drive_power = power;
        }
    }
}

KB_REGISTER_COMPONENT(ReverseGearing) {
    c.field("forwardPower", &ReverseGearing::forwardPower)
        .field("topSpeed", &ReverseGearing::topSpeed)
        .field("fadeBand", &ReverseGearing::fadeBand);
}

}  // namespace kb
