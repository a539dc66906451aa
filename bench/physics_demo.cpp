// Headless driving demo: the test car drives laps of a 40 m square on a flat lot, steered
// by a simple driver toward each corner in turn, and prints its path (every half second and
// at each corner) and how far it strayed from the square's sides.
//
//   physics_demo [laps]   (default 1)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "engine/physics/wheel_collider.h"

namespace {

// Each engine step runs the driver's fixed-step hook, which aims the car at the current corner and
// writes torque and steering to its wheels. The main loop only watches: it reads the car's
// position for the table and the worst distance, and the driver's corner count to know when to
// stop. Both sides share the corner table, whose order sets the route and the sides measured
// against.
constexpr float kSide = 40.0f;
const kb::Vec3 kCorners[4] = {{0, 0, kSide}, {kSide, 0, kSide}, {kSide, 0, 0}, {0, 0, 0}};

// Projects the point onto each side, with t clamped so that the nearest point stays between its
// two corners, and keeps the smallest distance in x and z; height is ignored. At x = 3, z = 20 the
// first side gives t = 0.5 and a distance of 3 m, less than the other three.
float distance_to_square(const kb::Vec3& p) {
    float best = 1e9f;
    for (int i = 0; i < 4; ++i) {
        const kb::Vec3 a = kCorners[(i + 3) % 4];
        const kb::Vec3 b = kCorners[i];
        const kb::Vec3 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        const kb::Vec3 d = p - (a + ab * t);
        best = std::min(best, std::hypot(d.x, d.z));
    }
    return best;
}

// Steers toward the next corner, drives at about 20 km/h and slows to 8 for the turns.
class SquareDriver : public kb::Component {
    KB_COMPONENT(SquareDriver)
  public:
    void fixed_update() override {
        kb::Vehicle& car = *get_component<kb::Vehicle>();
        const kb::Vec3 p = transform().position();
        kb::Vec3 to_corner = kCorners[next] - p;
        to_corner.y = 0.0f;
        // The corner counts as reached up to 6 m short of it, so cutting the corner adds to the
        // reported distance from the square.
        if (glm::length(to_corner) < 6.0f) {  // turn in early
            std::printf("corner %d reached at t=%.2f s  (%.2f, %.2f)\n", next + 1,
                        engine().time().time(), p.x, p.z);
            next = (next + 1) % 4;
            corners_passed++;
            to_corner = kCorners[next] - p;
            to_corner.y = 0.0f;
        }
        const kb::Vec3 f = transform().forward();
        const float heading = std::atan2(f.x, f.z);
        float error = std::atan2(to_corner.x, to_corner.z) - heading;
        // Without this wrap, a target at -170 degrees and a heading of 170 would give -340, a turn
        // the long way round; it becomes 20.
        error = std::atan2(std::sin(error), std::cos(error));  // -pi..pi, positive = right
        const float steer = std::clamp(glm::degrees(error) * 1.5f, -35.0f, 35.0f);
        // In m/s. Steering passes 10 degrees once the heading error exceeds about 6.7.
        const float target = (std::fabs(steer) > 10.0f ? 8.0f : 20.0f) / 3.6f;
        const float speed = car.forward_speed();
        // Full torque until 0.75 m/s below the target, then fading to zero at it; the brake waits
        // until 1 m/s above, so the car coasts in between.
        const float motor = std::clamp((target - speed) * 800.0f, 0.0f, 600.0f);
        const float brake = speed > target + 1.0f ? 800.0f : 0.0f;
        for (kb::WheelCollider* w : car.wheels()) {
            w->motor_torque = motor;
            w->brake_torque = brake;
        }
        car.wheel(kb::WheelSlot::FrontLeft)->steer_angle = steer;
        car.wheel(kb::WheelSlot::FrontRight)->steer_angle = steer;
    }

    int next = 0;
    // Keeps counting over all laps while `next` wraps, so it can be compared with four times the
    // laps.
    int corners_passed = 0;
};

KB_REGISTER_COMPONENT(SquareDriver) {}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to one lap.
    const int laps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    kb::Engine engine;
    kb::PhysicsWorld& world = engine.add_system<kb::PhysicsWorld>(engine);
    engine.create_object("Lot").add_component<kb::MeshCollider>().set_height_grid(
        21, 21, 10.0f, std::vector<float>(21 * 21, 0.0f));
    kb::CarSettings settings;
    settings.position = {0.0f, 0.02f, 0.0f};
    kb::TestCar car = kb::build_test_car(engine, settings);
    auto& driver = car.root->add_component<SquareDriver>();

    std::printf("test car: %.0f kg, wheelbase %.2f m, round a %.0f m square, %d lap(s)\n",
                settings.mass, settings.wheelbase, kSide, laps);
    std::printf("%7s %8s %8s %8s %8s %9s %8s\n", "t (s)", "x (m)", "z (m)", "yaw", "km/h", "FL rpm",
                "off (m)");
    float worst = 0.0f;
    const long frames = 60L * 60L * laps;  // a minute per lap at most
    long frame = 0;
    for (; frame < frames && driver.corners_passed < 4 * laps; ++frame) {
        engine.step(1.0f / 60.0f);
        const kb::Vec3 p = car.root->transform().position();
        if (engine.time().time() > 3.0) {  // once it is under way
            worst = std::max(worst, distance_to_square(p));
        }
        if (frame % 30 == 0) {
            std::printf("%7.2f %8.2f %8.2f %8.1f %8.1f %9.1f %8.2f\n", engine.time().time(), p.x,
                        p.z, car.root->transform().euler_angles().y, car.vehicle->speed_kmh(),
                        car.wheels[0]->rpm(), distance_to_square(p));
        }
    }
    std::printf("%s %d lap(s) in %.1f s over %ld physics steps; furthest from the square: %.2f m\n",
                driver.corners_passed >= 4 * laps ? "drove" : "did not finish", laps,
                engine.time().time(), world.step_count(), worst);
    return driver.corners_passed >= 4 * laps ? 0 : 1;
}
