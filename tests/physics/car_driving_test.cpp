// The test car on its wheels, over simulated seconds: resting, driving, braking, turning,
// parking on a slope, hitting a wall, wheel spin and freezing. Tolerances are physical:
// distances from the tyre curves and torques, not from what the code happened to give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "physics/hook_journal.h"
#include "physics/physics_scene.h"

namespace kb::test {
namespace {

// Puts a simulated four-wheeled car through short drives and compares its motion with figures
// worked out from wheel settings and plain kinematics. Each test sets torque, brake and steering,
// steps the scene, then reads body velocity, wheel rpm and the root transform back; the inputs
// stay in force over the steps until they are set again. The fixture hands every flat-ground test
// a settled car, and tests that loop over cases call start_over() so that no speed or position
// carries over. The slope and determinism tests build scenes of their own.
constexpr float kG = 9.81f;

// Measured from +z towards +x, so facing +z gives 0 and facing +x gives 90. The result wraps at
// ±180, so plain subtraction of two headings only works away from due south, as with the cars here
// that start near 0.
float heading(const TestCar& car) {
    const Vec3 f = car.root->transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// A long flat lot with the car at rest at its south end, facing north (+z).
class CarOnFlatGround : public ::testing::Test {
  protected:
    void SetUp() override { start_over(); }

    // Assigning scene_ destroys the previous scene, and with it the objects the old car pointed
    // to. Any pointer or start position taken before this call has to be fetched again afterwards.
    void start_over() {
        scene_ = std::make_unique<PhysicsScene>();
        scene_->add_ground(3000.0f);
        CarSettings settings;
        settings.position = {0.0f, 0.05f, -1200.0f};  // dropped from 5 cm
        car = build_test_car(scene_->engine, settings);
        // Two seconds let the drop die out, so the start positions recorded by the tests are those
        // of a car at rest.
        scene_->run(2.0f);
    }

    // Drives gently up to `kmh` and lets go of the pedal.
    void drive_to(float kmh) {
        set_all(car, 300.0f, 0.0f);
        // Ends on the first step at or above the target, 8.33 m/s for 30 km/h, so the speed may be
        // slightly over. Callers that need it exactly read forward_speed() afterwards. There is no
        // step limit: the target must be within reach of this torque.
        while (car.vehicle->forward_speed() < kmh / 3.6f) {
            scene_->step();
        }
        set_all(car, 0.0f, 0.0f);
    }

    std::unique_ptr<PhysicsScene> scene_;
    TestCar car;
};

TEST_F(CarOnFlatGround, SettlesAtItsRestingHeightAndStaysStillWithNoInput) {
    const Vec3 start = car.root->transform().position();
    EXPECT_NEAR(start.y, 0.0f, 0.005f)
        << "the springs carry the car at the height it was built for";
    // The peak over all steps is kept, because a twitch that dies out again would not show in the
    // final speed.
    float fastest = 0.0f;
    for (int i = 0; i < 500; ++i) {  // 10 s
        scene_->step();
        fastest = std::max(fastest, glm::length(car.body->velocity()));
    }
    EXPECT_LT(fastest, 0.01f);
    EXPECT_LT(glm::length(car.root->transform().position() - start), 0.001f);
}

TEST_F(CarOnFlatGround, FullTorqueDrivesStraightAheadOrBacksStraightUp) {
    for (const float torque : {1200.0f, -1200.0f}) {
        SCOPED_TRACE(torque);
        start_over();  // a fresh lot for each direction
        const Vec3 start = car.root->transform().position();
        const float start_heading = heading(car);
        set_all(car, torque, 0.0f);
        float last_speed = 0.0f;
        for (int half_second = 1; half_second <= 6; ++half_second) {
            scene_->run(0.5f);
            // The sign is flipped for reverse, so both directions are checked as a growing
            // positive speed.
            const float speed = car.vehicle->forward_speed() * (torque > 0 ? 1.0f : -1.0f);
            // At least 1 m/s gained per half second means more than 6 m/s after the three seconds.
            EXPECT_GT(speed, last_speed + 1.0f)
                << "still speeding up after " << half_second * 0.5f << " s";
            last_speed = speed;
        }
        // Counts the distance already covered during the speed checks. The absolute value serves
        // both directions, so the direction itself is checked separately below.
        while (std::fabs(car.root->transform().position().z - start.z) < 50.0f) {
            scene_->step();
        }
        const Vec3 end = car.root->transform().position();
        EXPECT_EQ(end.z > start.z, torque > 0.0f);
        EXPECT_LT(std::fabs(end.x - start.x), 0.1f) << "sideways drift over 50 m";
        EXPECT_LT(std::fabs(heading(car) - start_heading), 0.5f);
    }
}

TEST_F(CarOnFlatGround, APowerLimitKeepsSpinningWheelsFromWindingUpAndPushingOnAfterward) {
    for (WheelCollider* w : car.wheels) {
        w->max_drive_power = 25000.0f;
    }
    set_all(car, 1200.0f, 0.0f);
    scene_->run(2.0f);
    const float speed = car.vehicle->forward_speed();
    EXPECT_GT(speed, 8.0f) << "the car still gets going briskly";
    for (WheelCollider* w : car.wheels) {
        // Speed over radius is rad/s, and 60 / 2π turns that into rpm: at 10 m/s a 0.3 m wheel
        // would turn at 33.3 rad/s, or 318 rpm.
        const float ground_rpm = speed / w->radius * 60.0f / (2.0f * 3.14159265f);
        EXPECT_LT(w->rpm(), ground_rpm * 1.3f) << "a wheel spins far beyond its ground speed";
    }
    set_all(car, 0.0f, 0.0f);
    float fastest = 0.0f;
    // Spin stored in the wheels would go on pushing just after the torque is gone, so the half
    // second right after release is watched step by step.
    for (int i = 0; i < 25; ++i) {
        scene_->step();
        fastest = std::max(fastest, car.vehicle->forward_speed());
    }
    EXPECT_LE(fastest, speed + 0.05f) << "letting go of the accelerator never speeds the car up";
}

TEST_F(CarOnFlatGround, BrakesStopTheCarStraightWithinWhatTheTyresAllow) {
    struct Case {
        const char* name;
        float front;
        float rear;
    };
    for (const Case& c :
         {Case{"all four at 5000", 5000.0f, 5000.0f}, Case{"rear pair at 300", 0.0f, 300.0f}}) {
        SCOPED_TRACE(c.name);
        start_over();
        drive_to(30.0f);
        const float v0 = car.vehicle->forward_speed();
        const Vec3 start = car.root->transform().position();
        const float start_heading = heading(car);
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear. They are set one by one because
        // set_all gives all four the same brake.
        car.wheels[0]->brake_torque = car.wheels[1]->brake_torque = c.front;
        car.wheels[2]->brake_torque = car.wheels[3]->brake_torque = c.rear;
        int steps = 0;
        bool locked = false;
        // The full velocity counts here, so a sideways slide is not taken for a stop. The step
        // limit ends the loop after 40 s if the car keeps moving.
        while (glm::length(car.body->velocity()) > 0.01f && steps < 2000) {
            scene_->step();
            ++steps;
            // Sampled 0.2 s into braking, while the car still moves. Once it has stopped, the
            // wheels stand still in both cases and would tell nothing.
            if (steps == 10) {
                locked = std::fabs(car.wheels[0]->rpm()) < 0.01f &&
                         std::fabs(car.wheels[3]->rpm()) < 0.01f;
            }
        }
        const Vec3 end = car.root->transform().position();
        const float distance = end.z - start.z;
        EXPECT_LT(std::fabs(end.x - start.x), 0.05f);
        EXPECT_LT(std::fabs(heading(car) - start_heading), 0.5f);
        const WheelSettings& w = *car.wheels[0];
        if (c.front > 1000.0f) {
            // Far more torque than stopping the wheels needs: they lock, and the car slides on
            // the sliding grip of its tyres, v² / (2 µ_slide g); it can never stop shorter
            // than on their peak grip.
            EXPECT_TRUE(locked);
            // From 8.33 m/s, a sliding grip of 0.5 would give 69.4 / (2 * 0.5 * 9.81), about 7.1
            // m.
            const float sliding = v0 * v0 / (2.0f * w.forward_friction.asymptote_value * kG);
            const float peak = v0 * v0 / (2.0f * w.forward_friction.extremum_value * kG);
            EXPECT_GT(distance, peak);
            EXPECT_NEAR(distance, sliding, 0.1f * sliding);
        } else {
            // The wheels keep rolling; the two brakes and the rolling resistance decelerate the
            // car by (2 T / r + c_rr m g) / m.
            EXPECT_FALSE(locked);
            const float mass = car.body->mass();
            // A brake torque T at radius r pulls with T / r. For example, 300 on two 0.3 m wheels
            // gives 2000 N, which slows 1000 kg by 2 m/s², about 17 m from 30 km/h before rolling
            // resistance is added.
            const float decel =
                (2.0f * c.rear / w.radius + w.rolling_resistance * mass * kG) / mass;
            const float expected = v0 * v0 / (2.0f * decel);
            EXPECT_NEAR(distance, expected, 0.1f * expected);
        }
    }
}

TEST_F(CarOnFlatGround, BrakeHeldWithTheAcceleratorKeepsTheCarStill) {
    const Vec3 start = car.root->transform().position();
    set_all(car, 1200.0f, 5000.0f);
    scene_->run(2.0f);
    EXPECT_LT(glm::length(car.root->transform().position() - start), 0.01f);
    EXPECT_LT(std::fabs(car.wheels[0]->rpm()), 0.01f) << "the brake holds the wheel locked";
}

TEST_F(CarOnFlatGround, TurnsRightOnTheCircleItsWheelbaseGives) {
    const float steer = 30.0f;
    float turned = 0.0f;
    float radius_sum = 0.0f;
    int samples = 0;
    for (int i = 0; i < 1000; ++i) {
        // Hold about 10 km/h.
        const float error = 10.0f / 3.6f - car.vehicle->forward_speed();
        // Torque follows the speed error: 0.1 m/s too slow gives 200, and beyond 0.3 m/s the clamp
        // takes over. Negative torque slows the car when it runs too fast.
        set_all(car, std::clamp(error * 2000.0f, -600.0f, 600.0f), 0.0f, steer);
        scene_->step();
        const float yaw_rate = car.body->angular_velocity().y;  // degrees per second
        // The first 5 s are left out while the car gathers speed and settles on its circle,
        // leaving 15 s to measure.
        if (i >= 250) {
            turned += yaw_rate * GameTime::kFixedDelta;
            const Vec3 rear_axle = car.root->transform().transform_point({0.0f, 0.0f, -1.3f});
            // Radius is speed over yaw rate, with the rate in radians. It is taken at the middle
            // of the rear axle, since other points of the car run on other circles.
            radius_sum += glm::length(car.body->point_velocity(rear_axle)) /
                          glm::radians(std::fabs(yaw_rate));
            ++samples;
        }
    }
    EXPECT_GT(turned, 360.0f) << "a positive steer angle turns the car to the right";
    // The rear wheels do not steer, so the centre of the circle lies on the line of their axle:
    // 2.6 / tan(30°) is 4.5 m. At 10 km/h that is about 35 degrees per second, or some 530 degrees
    // in the 15 s measured.
    const float geometric = 2.6f / std::tan(glm::radians(steer));  // rear axle's circle
    EXPECT_NEAR(radius_sum / static_cast<float>(samples), geometric, 0.2f * geometric);
}

TEST_F(CarOnFlatGround, RollingWheelsTurnAtTheirGroundSpeed) {
    for (const float steer : {0.0f, 15.0f}) {
        SCOPED_TRACE(steer);
        start_over();
        drive_to(25.0f);
        set_all(car, 0.0f, 0.0f, steer);
        scene_->run(1.0f);
        for (WheelCollider* wheel : car.wheels) {
            WheelHit hit;
            ASSERT_TRUE(wheel->ground_hit(hit));
            // Taken at each wheel's own contact point and along its own rolling direction, because
            // in a turn the inner and outer wheels cover the ground at different speeds.
            const float ground_speed =
                glm::dot(car.body->point_velocity(hit.point), hit.forward_dir);
            const float ground_rpm = ground_speed / wheel->radius * 60.0f / (2.0f * 3.14159265f);
            // Keeps the relative tolerance below meaningful; near zero rpm it would shrink to
            // nothing.
            EXPECT_GT(ground_rpm, 100.0f);
            EXPECT_NEAR(wheel->rpm(), ground_rpm, 0.05f * ground_rpm)
                << wheel->game_object().name();
        }
    }
}

TEST_F(CarOnFlatGround, FrozenCarStaysExactlyInPlaceAndMovesOnRelease) {
    set_all(car, 600.0f, 0.0f);
    scene_->run(2.0f);
    car.body->set_kinematic(true);
    const Vec3 where = car.root->transform().position();
    const Quat how = car.root->transform().rotation();
    for (int i = 0; i < 200; ++i) {  // 4 s, motor still on
        scene_->step();
        // Exact equality on purpose: a frozen car may not move by even a rounding error.
        ASSERT_EQ(car.root->transform().position(), where);
        ASSERT_EQ(car.root->transform().rotation(), how);
        ASSERT_EQ(car.body->velocity(), Vec3(0.0f));
        ASSERT_EQ(car.wheels[0]->rpm(), 0.0f);
    }
    car.body->set_kinematic(false);
    scene_->step();
    // Neither the speed from before the freeze nor four seconds of motor torque may come back at
    // once on release.
    EXPECT_LT(glm::length(car.body->velocity()), 0.5f) << "it starts again from rest";
    scene_->run(1.0f);
    EXPECT_GT(glm::length(car.root->transform().position() - where), 0.5f);
}

TEST_F(CarOnFlatGround, NeverPassesThroughAThinWallAt80Kmh) {
    const Vec3 start = car.root->transform().position();
    GameObject& wall = scene_->engine.create_object("Wall");
    wall.set_tag("Barrier");
    wall.transform().set_position(start + Vec3(0.0f, 1.0f, 30.0f));
    wall.add_component<BoxCollider>(Vec3(10.0f, 2.0f, 0.2f));
    auto& journal = car.root->add_component<HookJournal>();
    const float far_face = start.z + 30.1f;
    // 22.2 m/s is 0.44 m per step, over twice the wall's thickness, so a check of end positions
    // alone could miss the wall between two steps.
    car.body->set_velocity({0.0f, 0.0f, 80.0f / 3.6f});
    for (int i = 0; i < 200; ++i) {
        scene_->step();
        const float nose = car.root->transform().transform_point({0.0f, 0.75f, 2.15f}).z;
        // The near face is at 29.9 m and this limit at 29.95 m, so the nose may sink in by at most
        // 5 cm.
        ASSERT_LT(nose, far_face - 0.15f) << "step " << i;
    }
    EXPECT_LT(car.root->transform().position().z, start.z + 30.0f);
    ASSERT_EQ(journal.collisions_with("Barrier"), 1);
    EXPECT_GT(glm::length(journal.collisions.front().collision.relative_velocity), 15.0f)
        << "the hit is reported at the speed it happened";
}

TEST_F(CarOnFlatGround, ClimbsAKerbLowerThanItsBodyAndStopsAtAHigherOne) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case c : {Case{0.12f, true}, Case{0.25f, false}}) {
        SCOPED_TRACE(c.height);
        start_over();
        const Vec3 start = car.root->transform().position();
        GameObject& kerb = scene_->engine.create_object("Kerb");
        kerb.set_tag("Kerb");
        // Raised by half its height, so the box stands on the ground with its top at c.height.
        kerb.transform().set_position(start + Vec3(0.0f, 0.5f * c.height, 8.0f));
        kerb.add_component<BoxCollider>(Vec3(6.0f, c.height, 0.5f));
        auto& journal = car.root->add_component<HookJournal>();
        for (int i = 0; i < 400; ++i) {  // 8 s at about 8 km/h
            const float error = 8.0f / 3.6f - car.vehicle->forward_speed();
            // Against a kerb that blocks the car, the error stays large and the torque sits at its
            // 800 limit, so the car keeps pushing.
            set_all(car, std::clamp(error * 1500.0f, -600.0f, 800.0f), 0.0f);
            scene_->step();
        }
        const float travelled = car.root->transform().position().z - start.z;
        if (c.climbs) {
            EXPECT_GT(travelled, 14.0f) << "both axles over it";
            EXPECT_EQ(journal.collisions_with("Kerb"), 0) << "only the tyres touched it";
            EXPECT_NEAR(car.root->transform().position().y, start.y, 0.01f);
        } else {
            // The nose is 2.15 m ahead of the origin and the kerb's near face at 7.75 m, so a
            // blocked car halts with its origin near 5.6 m.
            EXPECT_LT(travelled, 6.0f);
            EXPECT_EQ(journal.collisions_with("Kerb"), 1) << "the body ran into it";
        }
    }
}

TEST(CarOnSlope, ParkedCarNeitherCreepsNorJitters) {
    for (const float yaw : {0.0f, 180.0f, 90.0f, 45.0f}) {
        SCOPED_TRACE(yaw);
        PhysicsScene scene;
        GameObject& ground = scene.add_ground(400.0f, 10.0f);
        TestCar car = build_test_car(scene.engine);
        // Parked on the slope facing `yaw` (0 = uphill), a little above it.
        car.root->transform().set_rotation(ground.transform().rotation() *
                                           quat_from_euler({0.0f, yaw, 0.0f}));
        // The offset runs along the slope's normal, not straight up, so all wheels start equally
        // far from the surface.
        car.root->transform().set_position(ground.transform().up() * 0.03f);
        scene.run(1.0f);
        const Vec3 parked = car.root->transform().position();
        float fastest = 0.0f;
        for (int i = 0; i < 500; ++i) {
            scene.step();
            fastest = std::max(fastest, glm::length(car.body->velocity()));
        }
        EXPECT_LT(glm::length(car.root->transform().position() - parked), 0.05f);
        EXPECT_LT(fastest, 0.01f);
    }
}

TEST(CarDeterminism, SameInputsGiveTheSameDrive) {
    // Builds its whole world inside, so the second drive can inherit nothing from the first.
    auto drive = [] {
        PhysicsScene scene;
        scene.add_ground(1000.0f);
        for (int i = 0; i < 5; ++i) {
            GameObject& cone = scene.engine.create_object("Cone");
            cone.transform().set_position({1.0f * static_cast<float>(i), 0.5f, 15.0f});
            cone.add_component<RigidBody>(5.0f);
            cone.add_component<BoxCollider>(Vec3(0.4f, 1.0f, 0.4f));
        }
        TestCar car = build_test_car(scene.engine);
        for (int i = 0; i < 400; ++i) {
            // Drives for 200 steps, coasts for about 100, then brakes, while the steering swings
            // through ±20 degrees.
            set_all(car, i < 200 ? 800.0f : 0.0f, i > 300 ? 5000.0f : 0.0f,
                    20.0f * std::sin(static_cast<float>(i) * 0.02f));
            scene.step();
        }
        return std::pair(car.root->transform().position(), car.root->transform().rotation());
    };
    const auto first = drive();
    const auto second = drive();
    // Compares bits rather than values, which is stricter than ==: even 0 and -0 would count as
    // different.
    EXPECT_EQ(std::memcmp(&first.first, &second.first, sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(&first.second, &second.second, sizeof(Quat)), 0);
}

}  // namespace
}  // namespace kb::test
