// The touch orbit camera on a 1280 x 720 screen: its start (pitch read right for a camera below
// its target, the radius pulled onto its limits, a target found by tag or none at all), the
// one-finger orbit with its ease-in inside the touch region only, and the pinch with its
// limits.
#include <gtest/gtest.h>

#include "cameras/orbit_camera.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services.h"
#include "engine/store/store.h"

namespace kb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Inside the touch region (x 175 to 1096, y 338 to 727) and outside it.
const Vec2 kInside{640, 500};
const Vec2 kOutside{640, 100};

struct Orbit : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, false, {}, false});
        target = &engine.create_object("Target");
        target->transform().set_position({0, 1, 0});
    }
    OrbitCamera& make(const Vec3& at, bool with_target = true, float min = 5, float max = 25) {
        GameObject& parent = engine.create_object("Rig");
        parent.transform().set_position({3, 0, 0});
        GameObject& o = engine.create_object("OrbitCam", &parent);
        o.transform().set_position(at);
        auto& cam = o.add_component<OrbitCamera>();
        if (with_target) {
            cam.m_Target = target->ref();
        }
        cam.m_MinDistance = min;
        cam.m_MaxDistance = max;
        engine.step(kFrame);
        return cam;
    }
    Input& input() { return *engine.system<Input>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.step(kFrame);
        }
    }

    Engine engine;
    GameObject* target;
};

TEST_F(Orbit, StartsFromWhereTheSceneSetItUp) {
    // Below its target, looking up: a little below level, not a steep look down.
    OrbitCamera& low = make({0, 0, -10});
    EXPECT_NEAR(low.pitch(), -5.7f, 0.1f);
    EXPECT_EQ(low.game_object().parent(), nullptr) << "detached from its rig";
    EXPECT_NEAR(glm::length(low.transform().position() - Vec3(0, 1, 0)), 10.05f, 0.01f);
    // Too close and too far are pulled onto the nearest limit at once.
    EXPECT_FLOAT_EQ(make({0, 1, -2}).distance(), 5.0f);
    EXPECT_FLOAT_EQ(make({0, 1, -80}).distance(), 25.0f);
    // Limits the wrong way round are mended.
    EXPECT_FLOAT_EQ(make({0, 1, -80}, true, 8, 4).m_MaxDistance, 9.0f);
    EXPECT_NEAR(make({0, 10, -10}).pitch(), 42.0f, 0.5f);
}

TEST_F(Orbit, WithNoTargetItFindsThePlayerOrDoesNothing) {
    OrbitCamera& lonely = make({0, 5, -10}, false);
    frames(3);
    EXPECT_EQ(lonely.transform().position(), Vec3(0, 5, -10));
    target->set_tag("Player");
    OrbitCamera& found = make({0, 5, -10}, false);
    EXPECT_EQ(found.m_Target.get(), target);
}

TEST_F(Orbit, OneFingerOrbitsInsideTheRegionEasingInAfterItBegins) {
    OrbitCamera& cam = make({0, 1, -10});
    frames(60);  // the ease-in factor is full by now
    const float yaw = cam.yaw();
    input().push_touch_down(0, kInside);
    frames(1);
    EXPECT_FLOAT_EQ(cam.ease_in(), 2.0f * kFrame) << "reset by the touch that began";
    input().push_touch_move(0, kInside + Vec2(10, 0));
    frames(1);
    const float slow = cam.yaw() - yaw;
    EXPECT_GT(slow, 0.0f);
    frames(40);
    const float before = cam.yaw();
    input().push_touch_move(0, kInside + Vec2(20, 0));
    frames(1);
    EXPECT_NEAR(cam.yaw() - before, 10 * 250 * 0.008f, 1e-3f) << "full rate after 0.5 s";
    EXPECT_GT(cam.yaw() - before, 5 * slow);
    // Outside the region the finger turns nothing.
    input().push_touch_move(0, kOutside);
    frames(1);
    const float outside = cam.yaw();
    input().push_touch_move(0, kOutside + Vec2(30, 0));
    frames(1);
    EXPECT_FLOAT_EQ(cam.yaw(), outside);
    input().push_touch_up(0, kOutside);
    frames(2);
    // Pitch is held within its limits however far the finger goes.
    input().push_touch_down(0, {640, 720});
    frames(40);
    input().push_touch_move(0, {640, 400});
    frames(1);
    EXPECT_FLOAT_EQ(cam.pitch(), 70.0f);
}

TEST_F(Orbit, TwoFingersPinchWithinTheLimitsWhenTheSecondIsInside) {
    struct Case {
        Vec2 second_from, second_to;
        bool invert;
        float expected;  // the radius after the pinch, from 10
    };
    const Case cases[] = {
        {{700, 500}, {800, 500}, false, 10.0f - 100 * 5 * 0.01f},  // spread: closer
        {{800, 500}, {700, 500}, false, 10.0f + 100 * 5 * 0.01f},  // squeeze: farther
        {{700, 500}, {800, 500}, true, 10.0f + 100 * 5 * 0.01f},
        {{700, 100}, {800, 100}, false, 10.0f},  // second finger outside
        {{700, 500}, {1050, 700}, false, 5.0f},  // held at the near limit
    };
    for (const Case& c : cases) {
        OrbitCamera& cam = make({0, 1, -10});
        cam.m_ZoomInvert = c.invert;
        input().push_touch_down(0, {600, 500});
        input().push_touch_down(1, c.second_from);
        frames(1);
        input().push_touch_move(1, c.second_to);
        frames(1);
        EXPECT_NEAR(cam.distance(), c.expected, 1e-3f) << c.second_to.x << " " << c.second_to.y;
        input().push_touch_up(0, {600, 500});
        input().push_touch_up(1, c.second_to);
        frames(2);
        engine.destroy(cam.game_object());
        frames(1);
    }
}

TEST_F(Orbit, ClampAngleWrapsOnceThenClamps) {
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(-370, -20, 70), -10);
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(380, -20, 70), 20);
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(350, -20, 70), 70);
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(-30, -20, 70), -20);
}

}  // namespace
}  // namespace kb
