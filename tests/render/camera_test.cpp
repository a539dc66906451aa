// Which camera draws, and how a camera's view maps the world onto the screen.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace kb {
namespace {

TEST(Camera, TheMostRecentlyActivatedActiveCameraDraws) {
    Engine engine;
    EXPECT_EQ(Camera::current(engine), nullptr);
    GameObject& chase_object = engine.create_object("ChaseCamera");
    Camera& chase = chase_object.add_component<Camera>();
    GameObject& finish_rig = engine.create_object("FinishRig");
    GameObject& finish_object = engine.create_object("FinishCamera", &finish_rig);
    Camera& finish = finish_object.add_component<Camera>();
    finish_rig.set_active(false);
    engine.step(1.0f / 60.0f);
    EXPECT_EQ(Camera::current(engine), &chase);

    finish_rig.set_active(true);  // the finish camera is switched on: it takes over
    EXPECT_EQ(Camera::current(engine), &finish);
    finish.set_enabled(false);
    EXPECT_EQ(Camera::current(engine), &chase);
    finish.set_enabled(true);
    EXPECT_EQ(Camera::current(engine), &finish);
    finish_rig.set_active(false);  // and hands the view back when switched off
    EXPECT_EQ(Camera::current(engine), &chase);
    chase_object.set_active(false);
    chase_object.set_active(true);
    EXPECT_EQ(Camera::current(engine), &chase);
}

TEST(Camera, LooksAlongItsForwardWithRightOnTheRight) {
    Engine engine;
    GameObject& o = engine.create_object("Camera");
    o.transform().set_position({2, 1, -3});
    o.transform().set_euler_angles({0, 90, 0});  // turned to face +x
    Camera& camera = o.add_component<Camera>();
    const Mat4 vp = camera.projection_matrix(16.0f / 9.0f) * camera.view_matrix();
    auto to_screen = [&](const Vec3& world) {
        const Vec4 clip = vp * Vec4(world, 1.0f);
        return Vec3(clip) / clip.w;
    };
    const Vec3 ahead = to_screen(o.transform().position() + o.transform().forward() * 10.0f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_GT(ahead.z, -1.0f);
    EXPECT_LT(ahead.z, 1.0f);
    const Vec3 base = o.transform().position() + o.transform().forward() * 10.0f;
    EXPECT_GT(to_screen(base + o.transform().right()).x, 0.05f);
    EXPECT_GT(to_screen(base + Vec3(0, 1, 0)).y, 0.05f);
    // Behind the camera is outside the view volume.
    const Vec4 behind = vp * Vec4(o.transform().position() - o.transform().forward(), 1.0f);
    EXPECT_LT(behind.w, 0.0f);
}

}  // namespace
}  // namespace kb
