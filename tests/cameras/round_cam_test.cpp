// The orbit camera: its placement, its own slow turn, drags by mouse and finger, the pitch
// limits, and the end of a drag.
#include <gtest/gtest.h>

#include "cameras/round_cam.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services.h"

namespace kb::test {
namespace {

struct RoundCamTest : ::testing::Test {
    RoundCamTest() {
        install_services(engine, ServiceOptions{true, true, {}, false});
        target = &engine.create_object("Target");
        target->transform().set_position({2.0f, 1.0f, -3.0f});
    }

    roundCam& make(Vec3 start_euler, float turn = 0.0f) {
        GameObject& o = engine.create_object("Camera");
        o.transform().set_euler_angles(start_euler);
        cam = &o.add_component<roundCam>();
        cam->target = target->ref();
        cam->rotationSpeed = turn;
        frame();
        return *cam;
    }
    void frame() { engine.step(1.0f / 60.0f); }
    Input& input() { return *engine.system<Input>(); }
    // A mouse drag from `from` by `step` pixels a frame for `frames` frames, then a release.
    void mouse_drag(Vec2 from, Vec2 step, int frames) {
        input().push_mouse_position(from);
        input().push_mouse_button(0, true);
        frame();
        for (int i = 1; i <= frames; ++i) {
            input().push_mouse_position(from + step * static_cast<float>(i));
            frame();
        }
        input().push_mouse_button(0, false);
        frame();
    }
    // The camera sits `distance` from the target and looks straight at it.
    void expect_on_orbit() const {
        const Transform& t = cam->transform();
        const Vec3 to_target = target->transform().position() - t.position();
        EXPECT_NEAR(glm::length(to_target), cam->distance, 1e-3f);
        EXPECT_NEAR(glm::dot(glm::normalize(to_target), t.forward()), 1.0f, 1e-4f);
    }

    Engine engine;
    GameObject* target = nullptr;
    roundCam* cam = nullptr;
};

TEST_F(RoundCamTest, StartsFromItsOwnAnglesOnTheOrbit) {
    // A camera pitched up by 10 degrees reads 350: it starts at -10, not clamped to the top.
    make({-10.0f, 30.0f, 0.0f});
    EXPECT_NEAR(cam->pitch(), -10.0f, 1e-3f);
    EXPECT_NEAR(cam->yaw(), 30.0f, 1e-3f);
    expect_on_orbit();
}

TEST_F(RoundCamTest, TurnsOnItsOwnAtItsSpeedOrHoldsStill) {
    for (float turn : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(turn);
        make({15.0f, 0.0f, 0.0f}, turn);
        const float start = cam->yaw();
        for (int i = 0; i < 60; ++i) {
            frame();
        }
        // rotationSpeed x 250 x 0.02 degrees a second.
        EXPECT_NEAR(cam->yaw() - start, turn * 5.0f, 1e-2f);
        EXPECT_NEAR(cam->pitch(), 15.0f, 1e-3f);
        expect_on_orbit();
        engine.destroy_immediate(cam->game_object());
    }
}

TEST_F(RoundCamTest, MouseDragsTurnItWithinThePitchLimits) {
    make({10.0f, 0.0f, 0.0f});
    // 4 pixels right a frame: 0.4 axis units, 0.4 x 250 x 0.02 = 2 degrees a frame.
    mouse_drag({600, 300}, {4, 0}, 5);
    EXPECT_NEAR(cam->yaw(), 10.0f, 2.5f);
    EXPECT_GT(cam->yaw(), 7.0f);
    EXPECT_NEAR(cam->pitch(), 10.0f, 1e-3f);
    EXPECT_FALSE(roundCam::isDrag) << "a one-axis drag ends at the release";

    mouse_drag({600, 300}, {6, -40}, 30);  // far down: pitch up to the top limit
    EXPECT_FLOAT_EQ(cam->pitch(), 80.0f);
    mouse_drag({600, 300}, {6, 40}, 30);
    EXPECT_FLOAT_EQ(cam->pitch(), -20.0f);
    expect_on_orbit();
}

TEST_F(RoundCamTest, APadsRightStickTurnsItPastItsDeadZoneInPlaceOfItsOwnTurn) {
    make({10.0f, 0.0f, 0.0f}, 1.0f);
    input().push_pad_added(0);
    input().push_pad_axis(0, "rightx", 0.1f);  // resting on the stick: its own turn goes on
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    EXPECT_NEAR(cam->yaw(), 5.0f, 0.1f);
    input().push_pad_axis(0, "rightx", -1.0f);
    input().push_pad_axis(0, "righty", -0.5f);  // pushed away: looks down from higher up
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    EXPECT_NEAR(cam->yaw(), 5.0f - roundCam::kStickDegrees, 2.0f);
    EXPECT_NEAR(cam->pitch(), 10.0f + 0.5f * roundCam::kStickDegrees * 120.0f / 250.0f, 1.0f);
    input().push_pad_axis(0, "righty", -1.0f);
    for (int i = 0; i < 240; ++i) {
        frame();
    }
    EXPECT_FLOAT_EQ(cam->pitch(), cam->yMaxLimit) << "within the pitch limits";
    expect_on_orbit();
}

TEST_F(RoundCamTest, AClickEndsTheDragAtOnceALongDragLingersForACountingTick) {
    make({10.0f, 0.0f, 0.0f});
    input().push_mouse_position({500, 500});
    input().push_mouse_button(0, true);
    frame();
    input().push_mouse_button(0, false);
    frame();
    EXPECT_FALSE(roundCam::isDrag);

    input().push_mouse_position({500, 500});
    input().push_mouse_button(0, true);
    frame();
    input().push_mouse_position({520, 520});
    frame();
    EXPECT_TRUE(roundCam::isDrag);
    input().push_mouse_button(0, false);
    frame();
    EXPECT_TRUE(roundCam::isDrag) << "released after 20 pixels on both axes";
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_FALSE(roundCam::isDrag);
    EXPECT_TRUE(cam->is_invoking("StartCounting")) << "counting goes on until the next drag";
}

TEST_F(RoundCamTest, AFingerDragTurnsItAndNoFingerMeansNoMovement) {
    input().set_mobile(true);
    make({10.0f, 0.0f, 0.0f});
    input().push_touch_down(0, {400, 300});
    frame();
    for (int i = 1; i <= 4; ++i) {
        input().push_touch_move(0, {400.0f + 10.0f * i, 300.0f + 10.0f * i});
        frame();
    }
    // 10 pixels a frame: 10 x 250 x 0.008 = 20 degrees of yaw; pitch the other way.
    EXPECT_GT(cam->yaw(), 40.0f);
    EXPECT_LT(cam->pitch(), 10.0f);
    input().push_touch_up(0, {440, 340});
    frame();
    ASSERT_TRUE(roundCam::isDrag);
    // The drag still counts for a moment with no finger on the screen: nothing moves.
    const float yaw = cam->yaw();
    const float pitch = cam->pitch();
    frame();
    EXPECT_FLOAT_EQ(cam->yaw(), yaw);
    EXPECT_FLOAT_EQ(cam->pitch(), pitch);
}

TEST_F(RoundCamTest, TwoFingersEndADragAndNoTargetKeepsThePose) {
    input().set_mobile(true);
    make({10.0f, 0.0f, 0.0f});
    roundCam::isDrag = true;
    input().push_touch_down(0, {300, 300});
    input().push_touch_down(1, {700, 300});
    frame();
    EXPECT_FALSE(roundCam::isDrag);

    cam->target.reset();
    cam->rotationSpeed = 3.0f;
    const Vec3 position = cam->transform().position();
    frame();
    EXPECT_EQ(cam->transform().position(), position);
}

TEST(RoundCamClamp, WrapsOnceThenClamps) {
    const std::tuple<float, float> cases[] = {
        {-370.0f, -10.0f}, {370.0f, 10.0f}, {90.0f, 80.0f}, {-30.0f, -20.0f}, {45.0f, 45.0f}};
    for (const auto& [angle, expected] : cases) {
        EXPECT_FLOAT_EQ(roundCam::ClampAngle(angle, -20.0f, 80.0f), expected) << angle;
    }
}

}  // namespace
}  // namespace kb::test
