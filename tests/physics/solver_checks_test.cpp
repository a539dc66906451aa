// The wheel solver's checks on what it is given (sanitizer and Debug builds only).
#include <gtest/gtest.h>

#include "physics/physics_scene.h"

namespace kb::test {
namespace {

#ifdef KERBSIDE_ASSERTS

TEST(WheelSolverDeathTest, AWheelOfNegativeRadiusStopsTheStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PhysicsScene scene;
    scene.add_ground();
    const TestCar car = build_test_car(scene.engine);
    // Once the wheel is on the ground its rolling resistance, load x radius, turns into a
    // negative brake limit: the wrong way round for the clamp of the brake impulse.
    car.wheels[0]->radius = -0.34f;
    EXPECT_DEATH(scene.run(1.0f), "a tyre or brake limit below zero");
}

#endif  // KERBSIDE_ASSERTS

}  // namespace
}  // namespace kb::test
