// The pose recorder's 2 s take and the replay camera's framing of the car and the object.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "level_play/pose_recorder.h"
#include "level_play/replay_camera.h"

namespace kb {
namespace {

// Checks the replay's parts on hand-made poses and boxes, with no car driven. The recorder test
// hands poses straight to record() and numbers them through z, so order and loss show in one
// value: 130 go in, 100 stay, and the oldest kept is 30. The camera tests build their boxes with
// standing_box; choose_replay_look gives a direction, and fit_shot turns it and the corners into
// an eye and a target. That shot is then projected through a real Camera, so the framing is
// measured independently of fit_shot. The helpers hides and part_near are checked against
// coordinates worked out by hand.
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
    // Far from the recorded poses, so a single sample taken after the release would change the
    // last z from 129.
    car.transform().set_position({9, 9, 9});
    engine.run_frames(30);
    EXPECT_EQ(recorder.take().back().position.z, 129.0f);
}

// A box standing on the ground at `at`, of `size`, turned `yaw` degrees about the vertical.
WorldBox standing_box(const Vec3& at, const Vec3& size, float yaw = 0.0f) {
    WorldBox box;
    // Turn first, then move: the box spins about its own upright axis and its base stays at `at`.
    // With the factors swapped, a box at {5, 0, 5} would swing round the world origin.
    box.world = glm::translate(Mat4(1.0f), at) *
                glm::rotate(Mat4(1.0f), glm::radians(yaw), Vec3(0.0f, 1.0f, 0.0f));
    box.centre = Vec3(0.0f, size.y * 0.5f, 0.0f);
    box.half = size * 0.5f;
    return box;
}

TEST(ReplayCamera, FramesTheCarAndTheObjectTightlyAndLooksPastTheCarWhenItHidesTheObject) {
    struct Case {
        const char* what;
        WorldBox car;
        Vec3 forward;
        WorldBox object;
        // Expected true where the object stands close against the car: the cone begins 4 cm ahead
        // of the bumper (7.4 - 0.21 against 5 + 2.15), the bollard 15 cm behind the tail (2.45 -
        // 0.15 against 2.15).
        bool far_side;
    };
    const Vec3 car_size(1.8f, 1.4f, 4.3f);
    const Vec3 cone(0.42f, 0.73f, 0.42f);
    const Case cases[] = {
        {"a cone well off to the side",
         standing_box({0, 0, 0}, car_size),
         {0, 0, 1},
         standing_box({4, 0, 1}, cone),
         false},
        {"a wall across the way far ahead",
         standing_box({0, 0, 0}, car_size),
         {0, 0, 1},
         standing_box({0, 0, 9}, {8, 1.2f, 0.3f}),
         false},
        {"a cone at the front bumper",
         standing_box({5, 0, 5}, car_size, 90.0f),
         {1, 0, 0},
         standing_box({7.4f, 0, 5}, cone),
         true},
        {"a bollard the car backed into",
         standing_box({0, 0, 0}, car_size),
         {0, 0, 1},
         standing_box({0.3f, 0, -2.45f}, {0.3f, 0.9f, 0.3f}),
         true},
    };
    constexpr float kFov = 50.0f;
    const ReplayWindow window;
    for (const float aspect : {1280.0f / 720.0f, 844.0f / 390.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at aspect " + std::to_string(aspect));
            // Starts false for each case, so a true from the case before cannot pass for this
            // one's answer.
            bool far_side = false;
            const Vec3 look =
                choose_replay_look(c.car, c.forward, c.object, kFov, aspect, &far_side);
            EXPECT_EQ(far_side, c.far_side);
            std::vector<Vec3> points;
            for (const WorldBox* box : {&c.car, &c.object}) {
                const auto corners = box->corners();
                points.insert(points.end(), corners.begin(), corners.end());
            }
            const ReplayShot shot = fit_shot(points, look, kFov, aspect);
            EXPECT_FALSE(hides(shot.eye, c.object.world_centre(), c.car))
                << "the car hides the object";
            EXPECT_GT(shot.eye.y, 1.4f + 1.0f) << "it looks down on them";
            // Projected as the renderer projects: every corner inside the window, and the
            // pair reaching the window's edge on at least one side (framed tightly).
            Engine engine;
            GameObject& eye = engine.create_object("Eye");
            Camera& lens = eye.add_component<Camera>();
            lens.field_of_view = kFov;
            eye.transform().set_position(shot.eye);
            eye.transform().look_at(shot.target);
            const Mat4 to_picture = lens.projection_matrix(aspect) * lens.view_matrix();
            float reach = 0.0f;
            for (const Vec3& p : points) {
                const Vec4 clip = to_picture * Vec4(p, 1.0f);
                // Checked before the division: a negative w flips both signs, and a corner behind
                // the lens could then seem to lie inside the window.
                ASSERT_GT(clip.w, 0.0f) << "a corner behind the camera";
                const Vec2 at(clip.x / clip.w, clip.y / clip.w);
                EXPECT_GE(at.x, window.left - 1e-3f);
                EXPECT_LE(at.x, window.right + 1e-3f);
                EXPECT_GE(at.y, window.bottom - 1e-3f);
                EXPECT_LE(at.y, window.top + 1e-3f) << "under the replay's banner";
                // Each ratio is 1 when the corner touches that edge, so the largest over all
                // corners tells how nearly the pair fills the window. With left and bottom
                // negative, a corner on the opposite side gives a negative ratio, which max passes
                // over.
                reach = std::max({reach, at.x / window.right, at.x / window.left, at.y / window.top,
                                  at.y / window.bottom});
            }
            EXPECT_GT(reach, 0.98f) << "framed loosely";
        }
    }
}

TEST(ReplayCamera, FramesTheStretchOfALongObjectByTheCarAndTheWholeOfASmallOne) {
    const WorldBox wall = standing_box({0, 0, 10}, {30, 1.2f, 0.4f});
    // The reach of 2.5 m counts to each side of the contact: the part runs from x = 7.5 to 12.5.
    const WorldBox part = part_near(wall, {10.0f, 0.7f, 8.0f}, 2.5f);
    EXPECT_NEAR(part.half.x, 2.5f, 1e-4f);
    EXPECT_NEAR(part.world_centre().x, 10.0f, 1e-4f) << "centred on the contact";
    EXPECT_NEAR(part.half.z, 0.2f, 1e-4f) << "its thickness whole";
    // Near an end, the stretch stops at the end.
    const WorldBox end = part_near(wall, {16.0f, 0.7f, 8.0f}, 2.5f);
    EXPECT_NEAR(end.world_centre().x + end.half.x, 15.0f, 1e-4f);
    // The contact at x = 16 is beyond the wall's end at 15. A half of 1.25 means the reach is
    // measured back from the end itself, 12.5 to 15; measured from 16 it would leave 13.5 to 15, a
    // half of 0.75.
    EXPECT_NEAR(end.half.x, 1.25f, 1e-4f);
    const WorldBox cone = standing_box({1, 0, 2}, {0.42f, 0.73f, 0.42f}, 30.0f);
    // This contact is 3 m from the cone's centre, further than the reach, and the cone must still
    // come back whole.
    const WorldBox whole = part_near(cone, {4.0f, 0.7f, 2.0f}, 2.5f);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(whole.half[axis], cone.half[axis], 1e-4f);
        EXPECT_NEAR(whole.world_centre()[axis], cone.world_centre()[axis], 1e-4f);
    }
}

TEST(ReplayCamera, KnowsWhenABoxStandsOnTheLineOfSight) {
    // Turned 90 degrees, the car spans x from -2.15 to 2.15, z from -0.9 to 0.9 and y up to 1.4.
    const WorldBox car = standing_box({0, 0, 0}, {1.8f, 1.4f, 4.3f}, 90.0f);
    // The line passes about 1.56 m up over the car's near end and comes down through the roof near
    // x = -1.5.
    EXPECT_TRUE(hides({-8, 3, 0}, {3, 0.3f, 0}, car)) << "through the car";
    EXPECT_FALSE(hides({-8, 3, 0}, {-3, 0.3f, 0}, car)) << "short of the car";
    EXPECT_FALSE(hides({-8, 9, 0}, {3, 2.0f, 0}, car)) << "over the roof";
    // Turned across the line, the car's length stands in the way; a little further out, not.
    EXPECT_TRUE(hides({1.5f, 1, -8}, {1.5f, 0.3f, 8}, car)) << "along its length";
    // At x = 1.5 the line meets the turned car, at x = 3 it does not. Unturned, the car would end
    // at 0.9 and both would miss.
    EXPECT_FALSE(hides({3, 1, -8}, {3, 0.3f, 8}, car)) << "past its end";
}

}  // namespace
}  // namespace kb
