/*
 * Assembles a drivable car from settings: the root gets its body, box and vehicle first, then four
 * child wheels are created, hooked to the vehicle and recorded in the returned TestCar. The wheel
 * mounts are placed where the springs already carry the car's weight, which resting_mount_height
 * works out.
 */
#include "engine/physics/car_builder.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "engine/physics/wheel_collider.h"

namespace kb {

float resting_mount_height(const CarSettings& settings) {
    const WheelSettings& w = settings.wheel;
    // Each wheel takes a quarter of the weight, which fits a centre of mass midway between the
    // axles: 1300 kg gives about 3188 N.
    const float load = settings.mass * 9.81f / 4.0f;
    // A spring of zero or less would break the division, so it counts as fully sagged.
    const float sag = w.spring > 0.0f ? load / w.spring : w.suspension_travel;
    // With rest length and travel both 0.3 and a spring of 30000, sag is about 0.106 and the
    // length 0.194. The travel must not be negative, as clamp needs ordered bounds.
    const float length = std::clamp(w.suspension_rest_length - sag, 0.0f, w.suspension_travel);
    return w.radius + length;
}

TestCar build_test_car(Engine& engine, const CarSettings& settings) {
    TestCar car;
    GameObject& root = engine.create_object(settings.name);
    root.set_tag(settings.tag);
    root.transform().set_position(settings.position);
    root.transform().set_euler_angles({0.0f, settings.yaw, 0.0f});
    car.root = &root;

    car.body = &root.add_component<RigidBody>(settings.mass);
    car.body->set_center_of_mass({0.0f, settings.center_of_mass_height, 0.0f});
    BoxCollider& box = root.add_component<BoxCollider>(settings.body_size);
    // Puts the box's underside at the ground clearance: by default the centre is at 0.2 + 0.55 =
    // 0.75.
    box.set_center({0.0f, settings.ground_clearance + 0.5f * settings.body_size.y, 0.0f});
    car.vehicle = &root.add_component<Vehicle>();

    const float mount = resting_mount_height(settings);
    const float x = 0.5f * settings.track;
    const float z = 0.5f * settings.wheelbase;
    struct Corner {
        const char* name;
        WheelSlot slot;
        Vec3 position;
    };
    const Corner corners[4] = {
        {"WheelFrontLeft", WheelSlot::FrontLeft, {-x, mount, z}},
        {"WheelFrontRight", WheelSlot::FrontRight, {x, mount, z}},
        {"WheelRearLeft", WheelSlot::RearLeft, {-x, mount, -z}},
        {"WheelRearRight", WheelSlot::RearRight, {x, mount, -z}},
    };
    for (const Corner& corner : corners) {
        GameObject& object = engine.create_object(corner.name, &root);
        object.transform().set_local_position(corner.position);
        WheelCollider& wheel = object.add_component<WheelCollider>(settings.wheel);
        car.vehicle->set_wheel(corner.slot, wheel);
        // The slot's value is the array index, so the four slots must stay within 0 to 3.
        car.wheels[static_cast<int>(corner.slot)] = &wheel;
    }
    return car;
}

}  // namespace kb
