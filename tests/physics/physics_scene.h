#pragma once
// A small physics test bench: an engine with a physics world, flat or tilted ground, and
// helpers to run it a number of fixed steps.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "engine/physics/wheel_collider.h"

namespace kb::test {

class PhysicsScene {
  public:
    PhysicsScene() : world(engine.add_system<PhysicsWorld>(engine)) {}

    // A square of ground `size` metres across, tilted about the x axis by `pitch` degrees
    // (positive raises its +z side, so +z is uphill).
    GameObject& add_ground(float size = 400.0f, float pitch = 0.0f) {
        GameObject& g = engine.create_object("Ground");
        g.set_tag("Ground");
        g.transform().set_euler_angles({-pitch, 0.0f, 0.0f});
        g.add_component<MeshCollider>().set_height_grid(2, 2, size, {0.0f, 0.0f, 0.0f, 0.0f});
        return g;
    }

    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            engine.step(GameTime::kFixedDelta);
        }
    }
    void run(float seconds) {
        step(static_cast<int>(std::lround(seconds / GameTime::kFixedDelta)));
    }

    Engine engine;
    PhysicsWorld& world;
};

inline void set_all(const TestCar& car, float motor, float brake, float steer_front = 0.0f) {
    for (int i = 0; i < 4; ++i) {
        car.wheels[i]->motor_torque = motor;
        car.wheels[i]->brake_torque = brake;
        car.wheels[i]->steer_angle = i < 2 ? steer_front : 0.0f;
    }
}

}  // namespace kb::test
