// Placement: the world axes, Euler angles, parenting and look-at.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace kb {
namespace {

void expect_near(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, EulerAnglesFollowTheWorldAxes) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    for (const Case& c :
         {Case{{0, 90, 0}, {1, 0, 0}},  // positive yaw turns +z toward +x
          Case{{0, -90, 0}, {-1, 0, 0}}, Case{{90, 0, 0}, {0, -1, 0}},  // positive pitch looks down
          Case{{30, 90, 0}, {0.8660254f, -0.5f, 0}}}) {
        expect_near(quat_from_euler(c.euler) * Vec3(0, 0, 1), c.forward);
        expect_near(quat_from_euler(euler_from_quat(quat_from_euler(c.euler))) * Vec3(0, 0, 1),
                    c.forward);
    }
    EXPECT_NEAR(euler_from_quat(quat_from_euler({20, 270, 0})).y, 270.0f, 1e-3f);
}

TEST(Transform, ParentingKeepsTheWorldPoseAndChildrenFollowTheParent) {
    Engine engine;
    GameObject& car = engine.create_object("Car");
    car.transform().set_position({10, 0, 5});
    car.transform().set_euler_angles({0, 90, 0});
    GameObject& light = engine.create_object("Light");
    light.transform().set_position({10, 1, 7});
    light.set_parent(&car);
    expect_near(light.transform().position(), {10, 1, 7});
    expect_near(light.transform().local_position(), {-2, 1, 0});
    car.transform().set_position({0, 0, 0});
    expect_near(light.transform().position(), {0, 1, 2});
    light.set_parent(nullptr);
    expect_near(light.transform().position(), {0, 1, 2});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    Engine engine;
    GameObject& cam = engine.create_object("Camera");
    cam.transform().set_position({0, 5, -10});
    cam.transform().look_at({0, 0, 0});
    const Vec3 expected = glm::normalize(Vec3(0, -5, 10));
    expect_near(cam.transform().forward(), expected);
    EXPECT_NEAR(cam.transform().euler_angles().z, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace kb
