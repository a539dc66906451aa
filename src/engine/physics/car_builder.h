#pragma once
// Builds a plain four-wheel car for scenes and tests: a root object with a rigid body, a box
// collider for the body and the vehicle component, and four wheel objects under it. The
// root's origin is on the ground under the middle of the car when it stands at rest, so a
// car placed at a ground point stands on it. Meshes and lights are the scene's business.
#include <string>

#include "engine/core/math_types.h"
#include "engine/physics/wheel_settings.h"

namespace kb {

class Engine;
class GameObject;
class RigidBody;
class Vehicle;
class WheelCollider;

struct CarSettings {
    std::string name = "Car";
    std::string tag = "Player";        // given to the root, whose box collider is the car's body
    Vec3 position{0.0f};               // ground point under the car
    float yaw = 0.0f;                  // degrees, positive turns +z toward +x
    float mass = 1300.0f;              // kg
    Vec3 body_size{1.8f, 1.1f, 4.3f};  // m: width, height, length
    float ground_clearance = 0.2f;     // m, from the ground to the body box at rest
    float wheelbase = 2.6f;            // m, front to rear axle
    float track = 1.56f;               // m, between left and right wheel centres
    // Centre of mass above the root (m): low, as a car's engine and floor pan put it.
    float center_of_mass_height = 0.5f;
    WheelSettings wheel;
};

struct TestCar {
    GameObject* root = nullptr;
    Vehicle* vehicle = nullptr;
    RigidBody* body = nullptr;
    WheelCollider* wheels[4] = {};  // in WheelSlot order
};

TestCar build_test_car(Engine& engine, const CarSettings& settings = {});

// Height of a wheel's suspension mount above the ground when the car rests on flat ground.
float resting_mount_height(const CarSettings& settings);

}  // namespace kb
