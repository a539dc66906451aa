// The pose recorder's 2 s take and the replay camera's framing of the car and the object.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "level_play/pose_recorder.h"
#include "level_play/replay_camera.h"

namespace kb {
namespace {

TEST(PoseRecorder, KeepsTheLastTwoSecondsOldestFirstAndClosesAtTheFirstHold) {
    Engine engine;
    GameObject& car = engine.create_object("Car");
    auto& body = car.add_component<RigidBody>();
    auto& recorder = car.add_component<PoseRecorder>();
    for (int i = 0; i < 130; ++i) {
        recorder.record({Vec3(0.0f, 0.0f, static_cast<float>(i)), Quat(1, 0, 0, 0)});
    }
    const std::vector<CarPose> take = recorder.take();
    ASSERT_EQ(take.size(), 100u) << "2 s of 0.02 s steps";
    for (std::size_t i = 0; i < take.size(); ++i) {
        EXPECT_EQ(take[i].position.z, 30.0f + static_cast<float>(i));
    }
    // Held still, the take is final: what follows the hold is never recorded.
    body.set_kinematic(true);
    engine.run_frames(5);
    EXPECT_TRUE(recorder.closed());
    body.set_kinematic(false);
    car.transform().set_position({9, 9, 9});
    engine.run_frames(30);
    EXPECT_EQ(recorder.take().back().position.z, 129.0f);
}

TEST(ReplayCamera, FramesTheCarAndTheObjectAndLooksPastTheCarWhenItHidesTheObject) {
    struct Case {
        const char* what;
        Vec3 car;
        Vec3 forward;
        Vec3 object;
        float object_radius;
        bool far_side;
    };
    const float car_radius = 2.4f;
    const float fov = 50.0f;
    const Case cases[] = {
        {"a cone well off to the side", {0, 0.7f, 0}, {0, 0, 1}, {6, 0.4f, 1}, 0.3f, false},
        {"a wall across the bay far ahead", {0, 0.7f, 0}, {0, 0, 1}, {0, 0.6f, 9}, 4.0f, false},
        {"a bollard just behind the car", {0, 0.7f, 0}, {0, 0, 1}, {0, 0.4f, -2.6f}, 0.2f, true},
        {"a cone at the front bumper", {5, 0.7f, 5}, {1, 0, 0}, {7.6f, 0.4f, 5}, 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            replay_needs_far_side(c.car, car_radius, c.forward, c.object, c.object_radius, fov),
            c.far_side);
        const ReplayShot shot =
            frame_replay(c.car, car_radius, c.forward, c.object, c.object_radius, fov, c.far_side);
        EXPECT_FALSE(hides(shot.eye, c.object, c.car, car_radius)) << "the car hides the object";
        // Both stand inside the picture, with the margin of their size.
        const Vec3 view = glm::normalize(shot.target - shot.eye);
        for (const auto& [point, radius] :
             {std::pair{c.car, car_radius}, std::pair{c.object, c.object_radius}}) {
            const Vec3 to = point - shot.eye;
            const float off_axis =
                std::acos(std::clamp(glm::dot(glm::normalize(to), view), -1.0f, 1.0f));
            const float half_size = std::asin(std::min(1.0f, radius / glm::length(to)));
            EXPECT_LT(glm::degrees(off_axis + half_size), fov * 0.5f);
        }
        EXPECT_GT(shot.eye.y, c.car.y + 1.0f) << "it looks down on them";
    }
}

}  // namespace
}  // namespace kb
