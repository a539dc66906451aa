// The car controller on a real car: pedal torques and brake lights step by step, the
// steering table, the wheel meshes, and the per-frame reverse beep, lights and engine pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"
#include "world/car_equipment.h"

namespace kb {
namespace {

// A car equipped for the player on flat ground, with the driving controls' flags.
struct Driven {
    // Builds the scene in dependency order: services, ground, car, then the controls that refer to
    // the car's controller. The static fields are set before the first step, so that whatever the
    // controller does on starting acts on them.
    Driven() {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        GameObject& ground = engine.create_object("Ground");
        auto& floor = ground.add_component<BoxCollider>(Vec3(400.0f, 1.0f, 400.0f));
        // A slab 1 high centred at -0.5 has its top face at height 0.
        floor.set_center({0.0f, -0.5f, 0.0f});
        car = build_test_car(engine);
        controller = &equip_car(*car.root);
        general = &engine.create_object("General").add_component<General>();
        general->thisCarController = ref_to(*controller);
        // StartPutsTheGearInForward relies on this: with the gear already forward, it would pass
        // even if starting did nothing.
        CarController::reverse = true;     // left over from an earlier scene
        SteeringWheel::wheelAngle = 0.0f;  // the table's previous car left it turned
        for (int i = 0; i < 50; ++i) {
            step();  // settles on its springs
        }
    }

    // One frame holding exactly one physics step.
    void step() { engine.step(GameTime::kFixedDelta); }
    // One frame too short for a physics step: only the every-frame hooks run.
    void frame_only() { engine.step(0.001f); }
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair.
    WheelCollider& wheel(int i) { return *car.wheels[i]; }
    // The name must exist on the car, as the result of the search is dereferenced unchecked.
    GameObject& part(const char* name) { return *car.root->find_descendant(name); }

    Engine engine;
    TestCar car;
    CarController* controller = nullptr;
    General* general = nullptr;
};

// The scene is kept apart from the gtest base so that the table tests can build a fresh one for
// each row, while these tests get one each.
struct DrivenCar : Driven, ::testing::Test {};

TEST_F(DrivenCar, StartPutsTheGearInForward) {
    EXPECT_FALSE(CarController::reverse);
}

// All rows run on one car in the order listed, because the front brake torque depends on what came
// before. Braking sets it to 5000, coasting leaves it there and sets just the rear to 300, and
// accelerating clears both. Moving a row can therefore change the values expected of the rows
// after it.
TEST_F(DrivenCar, PedalsSetTorquesInStepOrderAndCoastingLeavesTheFrontBrakes) {
    struct Row {
        const char* what;
        bool accelerate, brake, reverse;
        float motor, front_brake, rear_brake;
        bool brake_lights;
    };
    // The first row has no front brake torque because no brake has been pressed yet; the same
    // pedals two rows later give 5000. With both pedals down the motor torque stays and the brakes
    // are added, and reverse merely flips the motor's sign.
    const Row rows[] = {
        {"at rest", false, false, false, 0, 0, 300, false},
        {"brake", false, true, false, 0, 5000, 5000, true},
        {"let go of the brake", false, false, false, 0, 5000, 300, false},
        {"still coasting", false, false, false, 0, 5000, 300, false},
        {"accelerate", true, false, false, 1200, 0, 0, false},
        {"both pedals", true, true, false, 1200, 5000, 5000, true},
        {"reverse", true, false, true, -1200, 0, 0, false},
        {"reverse with the brake", true, true, true, -1200, 5000, 5000, true},
        {"reverse, brake only", false, true, true, 0, 5000, 5000, true},
        {"coast in reverse", false, false, true, 0, 5000, 300, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        general->Accelerate = row.accelerate;
        general->Brake = row.brake;
        CarController::reverse = row.reverse;
        step();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wheel(i).motor_torque, row.motor) << "wheel " << i;
            EXPECT_EQ(wheel(i).brake_torque, i < 2 ? row.front_brake : row.rear_brake)
                << "wheel " << i;
        }
        // The lights follow the pedal and not the torque: they are off while coasting even though
        // the front wheels still hold 5000.
        EXPECT_EQ(part("BrakeLightLeft").active_self(), row.brake_lights);
        EXPECT_EQ(part("BrakeLightRight").active_self(), row.brake_lights);
    }
}

TEST(CarControllerSteering, FrontWheelsFollowTheSchemesTable) {
    struct Row {
        const char* what;
        ControllerType scheme;
        bool left, right;
        float wheel_angle, tilt;
        float from, target, rate;
    };
    // Arrows aim at 50 degrees either way. The steering wheel gives angle x 50 / 540, so 810 gives
    // 75, and tilt gives 50 x tilt, so -1.2 gives -60; neither is clamped at 50. Several rows also
    // set inputs of another scheme, such as the right arrow in "wheel left", to show that they are
    // ignored.
    const Row rows[] = {
        {"right arrow", ControllerType::buttons, false, true, 0, 0, 0, 50, 80},
        {"left arrow", ControllerType::buttons, true, false, 0, 0, 0, -50, 80},
        {"both arrows: right wins", ControllerType::buttons, true, true, 0, 0, -10, 50, 80},
        {"no arrow", ControllerType::buttons, false, false, 0, 0, 40, 0, 150},
        {"wheel at its lock", ControllerType::steering, true, false, 540, 0, 0, 50, 150},
        {"wheel past 540", ControllerType::steering, false, false, 810, 0, 0, 75, 150},
        {"wheel left", ControllerType::steering, false, true, -270, 0, 0, -25, 150},
        {"tilt right", ControllerType::tilt, true, false, 540, 0.5f, 0, 25, 100},
        {"tilt past full", ControllerType::tilt, false, false, 0, -1.2f, 0, -60, 100},
        {"unknown scheme tilts", static_cast<ControllerType>(7), false, true, 0, 0.2f, 0, 10, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new car for each row keeps angles and flags from carrying over. Its constructor zeroes
        // the static wheel angle, so the row's value has to be set after this.
        Driven d;
        d.controller->thisController = row.scheme;
        d.general->Left = row.left;
        d.general->Right = row.right;
        SteeringWheel::wheelAngle = row.wheel_angle;
        d.engine.system<Input>()->push_acceleration({row.tilt, 0.0f, -1.0f});
        // Overwrites the settled angle, so that a row can start off centre and show the direction
        // and rate of the return.
        d.wheel(0).steer_angle = d.wheel(1).steer_angle = row.from;

        d.step();
        // One step moves the angle by the rate times the step's length towards the target;
        // copysign supplies the direction. From 40 to 0 the change is negative, from -10 to 50
        // positive.
        const float first =
            row.from + std::copysign(row.rate * GameTime::kFixedDelta, row.target - row.from);
        EXPECT_NEAR(d.wheel(0).steer_angle, first, 1e-4f);
        EXPECT_NEAR(d.wheel(1).steer_angle, first, 1e-4f);
        // Ample time for the slowest row, which has 60 degrees to cover at 80 a second, or 0.75 s.
        for (int i = 0; i < 150; ++i) {
            d.step();
        }
        EXPECT_FLOAT_EQ(d.wheel(0).steer_angle, row.target);  // reached, not overshot
        EXPECT_FLOAT_EQ(d.wheel(1).steer_angle, row.target);
        EXPECT_EQ(d.wheel(2).steer_angle, 0.0f);
        EXPECT_EQ(d.wheel(3).steer_angle, 0.0f);
    }
}

TEST(CarControllerSteering, KeysSteerLessAndSlowerAsTheSpeedRises) {
    // The share: all of it up to 5 km/h, a third from 40 km/h, linear between.
    struct Row {
        float kmh, share;
    };
    // At 25 km/h the share is 1 - 20 / 35 x 2 / 3 = 0.619, and at 22.5, halfway, it is 2 / 3. The
    // rows at 5, 40 and 80 pin the ends of the slope and the flat part beyond it.
    const Row rows[] = {{0, 1.0f},
                        {5, 1.0f},
                        {12, 1.0f - 7.0f / 35.0f * 2.0f / 3.0f},
                        {22.5f, 2.0f / 3.0f},
                        {25, 0.619048f},
                        {40, 1.0f / 3.0f},
                        {80, 1.0f / 3.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kmh);
        EXPECT_NEAR(CarController::key_steer_share(row.kmh), row.share, 1e-4f);
        // On the car, held at that speed: the target and the rate both take the share, and
        // with the key released the wheels centre at the arrows' 150 degrees a second.
        Driven d;
        d.general->keyRight = true;
        // Repeated before each step because the physics would otherwise change the speed, and with
        // it the share. Dividing by 3.6 turns km/h into metres per second.
        const auto hold_speed = [&] {
            d.car.body->set_velocity(d.car.root->transform().forward() * (row.kmh / 3.6f));
        };
        hold_speed();
        d.step();
        // At 40 km/h the rate is 80 / 3 = 26.7 degrees a second, and the target below is 50 / 3 =
        // 16.7 degrees.
        EXPECT_NEAR(d.wheel(0).steer_angle, 80.0f * row.share * GameTime::kFixedDelta, 1e-3f);
        for (int i = 0; i < 150; ++i) {
            hold_speed();
            d.step();
        }
        EXPECT_NEAR(d.wheel(0).steer_angle, 50.0f * row.share, 0.05f);
        d.general->keyRight = false;
        const float from = d.wheel(0).steer_angle;
        d.step();
        // The return does not take the share, so the speed need not be held for this step. The max
        // covers an angle smaller than one step's turn, which must stop at 0 and not cross it.
        EXPECT_NEAR(d.wheel(0).steer_angle, std::max(0.0f, from - 150.0f * GameTime::kFixedDelta),
                    1e-3f);
    }
}

// The key and the arrow ask for opposite sides, so the sign of the angle tells which one won. At
// 40 km/h the key's share is a third, hence -50 / 3, where the arrow would have given 50.
TEST(CarControllerSteering, AKeyTakesOverFromTheArrowsAndLeftIsNegative) {
    Driven d;
    d.general->Right = true;  // a finger on the right arrow
    d.general->keyLeft = true;
    d.car.body->set_velocity(d.car.root->transform().forward() * (40.0f / 3.6f));
    for (int i = 0; i < 150; ++i) {
        d.car.body->set_velocity(d.car.root->transform().forward() * (40.0f / 3.6f));
        d.step();
    }
    EXPECT_NEAR(d.wheel(0).steer_angle, -50.0f / 3.0f, 0.05f);
    d.general->keyLeft = false;
    for (int i = 0; i < 150; ++i) {
        d.step();
    }
    EXPECT_FLOAT_EQ(d.wheel(0).steer_angle, 50.0f) << "the arrow's row again once the key is up";
}

TEST_F(DrivenCar, WheelMeshesTurnWithTheFirstFrontWheel) {
    general->Right = true;
    car.body->set_velocity(car.root->transform().forward() * 6.0f);
    const char* meshes[] = {"WheelMeshFL", "WheelMeshFR", "WheelMeshRL", "WheelMeshRR"};
    for (int i = 0; i < 10; ++i) {
        // Has to be read before stepping: the step turns the meshes by the speed it finds at its
        // start, and the physics then changes that speed.
        const float rpm = wheel(0).rpm();  // what the next step reads
        Quat before[4];
        for (int m = 0; m < 4; ++m) {
            before[m] = part(meshes[m]).transform().local_rotation();
        }
        step();
        const float steer = wheel(0).steer_angle;
        // Steering goes to the pivots and rolling to the meshes, so the two rotations can be
        // checked apart. Both pivots take the angle of wheel 0.
        EXPECT_NEAR(part("WheelPivotFL").transform().local_euler_angles().y, steer, 1e-3f);
        EXPECT_NEAR(part("WheelPivotFR").transform().local_euler_angles().y, steer, 1e-3f);
        // 2 x rpm x t degrees about each mesh's own axle: a third of the rolling rate.
        const Quat turn = quat_from_euler({2.0f * rpm * GameTime::kFixedDelta, 0.0f, 0.0f});
        for (int m = 0; m < 4; ++m) {
            // Multiplying on the right turns the mesh about its own axis and not its parent's. All
            // four meshes, the rear ones too, use the speed of wheel 0.
            const Quat expected = before[m] * turn;
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped. The limit allows about half a degree of difference.
            EXPECT_GT(std::fabs(glm::dot(part(meshes[m]).transform().local_rotation(), expected)),
                      0.99999f)
                << meshes[m];
        }
    }
    // Without this, a car standing still would pass the loop with turns of zero.
    EXPECT_GT(wheel(0).rpm(), 100.0f);  // the car really rolled
}

TEST_F(DrivenCar, ReverseBeepAndLightsFollowTheGearNotTheMotion) {
    AudioSource& beep = *controller->reverseBeep;
    car.body->set_velocity(car.root->transform().forward() * 3.0f);  // rolling forward
    // Gear and motion are set against each other on purpose: beep or lights driven by the
    // direction of travel would stay off here.
    CarController::reverse = true;
    frame_only();
    EXPECT_TRUE(beep.is_playing());
    EXPECT_TRUE(part("ReverseLightLeft").active_self());
    EXPECT_TRUE(part("ReverseLightRight").active_self());

    // This flag is static and outlives the test, so it has to be set back to false below. The
    // lights must not depend on it.
    General::soundsOff = true;
    frame_only();
    EXPECT_FALSE(beep.is_playing());
    EXPECT_TRUE(part("ReverseLightLeft").active_self());
    General::soundsOff = false;
    frame_only();
    EXPECT_TRUE(beep.is_playing());  // the beep comes back with the sound

    CarController::reverse = false;
    frame_only();
    EXPECT_FALSE(beep.is_playing());
    EXPECT_FALSE(part("ReverseLightLeft").active_self());
    EXPECT_FALSE(part("ReverseLightRight").active_self());
}

TEST_F(DrivenCar, EnginePitchFollowsTheSpeedWhileAcceleratingAndSoundsOffStopsIt) {
    AudioSource& engine_sound = *controller->engineSound;
    EXPECT_TRUE(engine_sound.is_playing());  // looping from the start
    EXPECT_TRUE(engine_sound.loop);

    general->Accelerate = true;
    frame_only();
    // This reading and the one at 18 km/h fit 0.25 plus a tenth of the speed in km/h: 0.25 + 1.8 =
    // 2.05.
    EXPECT_NEAR(engine_sound.pitch(), 0.25f, 1e-3f);  // from rest
    car.body->set_velocity({0.0f, 0.0f, 5.0f});       // 18 km/h
    frame_only();
    EXPECT_NEAR(controller->current_speed(), 18.0f, 0.05f);
    EXPECT_NEAR(engine_sound.pitch(), 2.05f, 0.01f);
    general->Accelerate = false;
    frame_only();
    EXPECT_FLOAT_EQ(engine_sound.pitch(), 0.2f);  // at once, whatever the speed

    // Unlike the reverse beep, the engine sound stays stopped once the flag is cleared, so whoever
    // turns the sound back on must also start it again.
    General::soundsOff = true;
    frame_only();
    EXPECT_FALSE(engine_sound.is_playing());
    General::soundsOff = false;
    frame_only();
    EXPECT_FALSE(engine_sound.is_playing());  // not restarted by the car
}

}  // namespace
}  // namespace kb
