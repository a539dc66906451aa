/*
 * Measures the distance to the nearest obstacle with six rays and turns it into a beep rhythm.
 * Each frame update() calls measure(), passes the result through interval_for() and counts down to
 * the next beep. A negative distance means nothing was found, and gives an interval of 0, which
 * silences the beeper.
 */
#include "vehicle_controls/parking_sensors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"

namespace kb {

bool ParkingSensors::enabled = true;

float ParkingSensors::interval_for(float distance) const {
    if (distance < 0.0f || distance > range) {
        return 0.0f;
    }
    if (distance <= steadyDistance) {
        // One beep straight after another: a steady tone.
        return beep && beep->clip ? beep->clip->length() : quickestInterval * 0.5f;
    }
    // Linear between the two ends: with the defaults, 0.9 m gives f = 0.6 / 1.2 = 0.5 and an
    // interval of 0.12 + 0.5 * 0.68 = 0.46 s.
    const float f = (distance - steadyDistance) / std::max(range - steadyDistance, 1e-3f);
    return quickestInterval + f * (slowestInterval - quickestInterval);
}

float ParkingSensors::measure() const {
    const PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (world == nullptr) {
        return -1.0f;
    }
    QueryFilter filter;
    // The rays start at the car's own bumpers, so its body must not count as an obstacle.
    filter.ignore_body = game_object().get_component<RigidBody>();
    const Transform& t = transform();
    const float half_width = 0.5f * bodySize.x;
    const float half_length = 0.5f * bodySize.z;
    float best = -1.0f;
    // Three sensors across each bumper, the outer ones turned a little outwards.
    for (const float end : {1.0f, -1.0f}) {
        for (const float side : {-1.0f, 0.0f, 1.0f}) {
            const Vec3 local_origin{side * 0.75f * half_width, sensorHeight, end * half_length};
            // The outer rays turn out by about 19 degrees (0.35 to 1).
            const Vec3 local_dir = glm::normalize(Vec3(side * 0.35f, 0.0f, end));
            const Vec3 origin = t.transform_point(local_origin);
            const Vec3 dir = t.transform_direction(local_dir);
            if (auto hit = world->raycast(origin, dir, range, filter)) {
                if (best < 0.0f || hit->distance < best) {
                    best = hit->distance;
                }
            }
        }
    }
    return best;
}

void ParkingSensors::update() {
    const float dt = engine().time().delta_time();
    const bool slow = !car || std::fabs(car->current_speed()) <= workingSpeed;
    // A stopped clock, a fast car or switched-off sensors all read as nothing near. With no car
    // set, the speed test passes.
    nearest_ = enabled && slow && dt > 0.0f ? measure() : -1.0f;
    const float interval = interval_for(nearest_);
    if (interval <= 0.0f || General::soundsOff) {
        until_beep_ = 0.0f;  // the first beep comes as soon as something is in range
        return;
    }
    until_beep_ -= dt;
    if (until_beep_ <= 0.0f) {
        if (beep) {
            beep->play();
        }
        // The new interval counts from this beep; a wait already running is not shortened when the
        // obstacle comes closer.
        until_beep_ = interval;
    }
}

KB_REGISTER_COMPONENT(ParkingSensors) {
    c.class_field("enabled", &ParkingSensors::enabled, true)
        .field("beep", &ParkingSensors::beep)
        .field("car", &ParkingSensors::car)
        .field("range", &ParkingSensors::range)
        .field("steadyDistance", &ParkingSensors::steadyDistance)
        .field("nearest", [](const ParkingSensors& s) { return std::to_string(s.nearest()); });
}

}  // namespace kb
