// How the player's car drives, measured on open flat ground with the game's own car settings
// and controller: the figures in docs/handling.md. A change of wheel, tyre or drivetrain
// settings that moves one of them out of its band fails here, and the page must follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "scenes/gameplay_scene.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/reverse_gearing.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {
namespace {

struct Figures {
    float to_30 = 0.0f;           // s from rest to 30 km/h at full throttle
    float tap_rollout = 0.0f;     // m rolled after a 0.5 s tap of the accelerator, coasting
    float turning_circle = 0.0f;  // m, kerb to kerb diameter of the body's outer corner path
    float after_5s = 0.0f;        // km/h after 5 s of full throttle
    float reverse_3s = 0.0f;      // km/h after 3 s of full throttle in reverse
    float reverse_8s = 0.0f;      // km/h after 8 s of it
};

class Handling : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        GameObject& ground = engine.create_object("Ground");
        auto& floor = ground.add_component<BoxCollider>(Vec3(600.0f, 1.0f, 600.0f));
        floor.set_center({0.0f, -0.5f, 0.0f});
        car = build_gameplay_cars(engine, std::nullopt).front();
        controls = &engine.create_object("General").add_component<General>();
        controller = car->get_component<CarController>();
        controls->thisCarController = ref_to(*controller);
        body = car->get_component<RigidBody>();
        seconds(1.0f);  // settles on its springs
    }
    void seconds(float s) { engine.run_frames(static_cast<int>(std::lround(s * 60.0f))); }
    float kmh() const { return glm::length(body->velocity()) * 3.6f; }
    Vec3 where() const { return car->transform().position(); }

    Engine engine;
    GameObject* car = nullptr;
    General* controls = nullptr;
    CarController* controller = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(Handling, FiguresStayInTheirBands) {
    Figures f;
    // Full throttle from rest.
    controls->Accelerate = true;
    int frames = 0;
    while (kmh() < 30.0f && frames < 600) {
        engine.run_frames(1);
        ++frames;
    }
    f.to_30 = static_cast<float>(frames) / 60.0f;
    seconds(5.0f - f.to_30);
    f.after_5s = kmh();
    controls->Accelerate = false;
    controls->Brake = true;
    seconds(3.0f);
    controls->Brake = false;
    seconds(0.5f);

    // A half-second tap, then coasting to a stop (the coasting drag of the rear wheels).
    const Vec3 from = where();
    controls->Accelerate = true;
    seconds(0.5f);
    controls->Accelerate = false;
    for (int i = 0; i < 60 * 20 && kmh() > 0.05f; ++i) {
        engine.run_frames(1);
    }
    f.tap_rollout = glm::length(where() - from);

    // Full right lock at walking pace: the widest span of the path of the body's centre,
    // plus the body's width, is the kerb-to-kerb turning circle.
    controls->Right = true;
    seconds(0.8f);  // the wheels reach full lock
    std::vector<Vec3> path;
    for (int i = 0; i < 60 * 14; ++i) {
        controls->Accelerate = kmh() < 6.0f;
        engine.run_frames(1);
        path.push_back(where());
    }
    controls->Accelerate = false;
    controls->Right = false;
    float span = 0.0f;
    for (std::size_t i = 0; i < path.size(); i += 5) {
        for (std::size_t j = i; j < path.size(); j += 5) {
            span = std::max(span, glm::length(Vec2(path[i].x - path[j].x, path[i].z - path[j].z)));
        }
    }
    const float width = car->get_component<BoxCollider>()->size().x;
    f.turning_circle = span + width;

    // Reverse.
    controls->Brake = true;
    seconds(2.0f);
    controls->Brake = false;
    controls->ReverseButton();
    controls->Accelerate = true;
    seconds(3.0f);
    f.reverse_3s = kmh();
    seconds(5.0f);
    f.reverse_8s = kmh();
    controls->Accelerate = false;

    std::printf(
        "0-30 km/h %.2f s, %.1f km/h after 5 s, tap roll-out %.2f m, turning circle "
        "%.2f m, reverse %.1f km/h after 3 s and %.1f after 8 s\n",
        f.to_30, f.after_5s, f.tap_rollout, f.turning_circle, f.reverse_3s, f.reverse_8s);
    // The bands of docs/handling.md.
    EXPECT_GE(f.to_30, 1.8f);
    EXPECT_LE(f.to_30, 2.8f);
    EXPECT_GE(f.after_5s, 40.0f);  // still quick on a straight
    EXPECT_GE(f.tap_rollout, 3.5f);
    EXPECT_LE(f.tap_rollout, 7.0f);  // about a car length, not a lane
    EXPECT_GE(f.turning_circle, 7.0f);
    EXPECT_LE(f.turning_circle, 9.0f);
    EXPECT_GE(f.reverse_3s, 8.0f);
    EXPECT_LE(f.reverse_3s, 11.0f);
    EXPECT_LE(f.reverse_8s, 11.0f);  // reverse holds at walking pace
}

TEST(ReverseGearingPower, FullForwardAndFadingToNothingAtTheReverseTopSpeed) {
    ReverseGearing g;
    g.forwardPower = 5000.0f;
    g.topSpeed = 10.0f;
    g.fadeBand = 3.0f;
    const struct {
        bool reverse;
        float backing;
        float power;
    } cases[] = {{false, 0.0f, 5000.0f}, {false, 30.0f, 5000.0f}, {true, -5.0f, 5000.0f},
                 {true, 0.0f, 5000.0f},  {true, 7.0f, 5000.0f},   {true, 8.5f, 2500.0f},
                 {true, 10.0f, 1.0f},    {true, 14.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(g.power_for(c.reverse, c.backing), c.power)
            << c.reverse << " " << c.backing;
    }
}

}  // namespace
}  // namespace kb
