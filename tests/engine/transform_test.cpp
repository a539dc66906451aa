// Placement: the world axes, Euler angles, parenting and look-at.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace kb {
namespace {

// Pins down how poses are computed by comparing results with values worked out by hand. The angle
// test calls the quaternion functions directly, while the others build a small scene in an Engine
// of their own, so no state passes between tests. Poses set on a parent are read back through its
// children, and world matrices are compared with a product rebuilt from local ones. Vectors are
// compared per component within 1e-4, which leaves room for float rounding in chained rotations.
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
    // Angles are in degrees. The last row fixes the order of the turns: pitch 30 first takes +z to
    // (0, -0.5, 0.866), then yaw 90 swings the z part onto x, giving (0.866, -0.5, 0). With yaw
    // first, the vector would lie on the pitch axis and stay at (1, 0, 0).
    for (const Case& c :
         {Case{{0, 90, 0}, {1, 0, 0}},  // positive yaw turns +z toward +x
          Case{{0, -90, 0}, {-1, 0, 0}}, Case{{90, 0, 0}, {0, -1, 0}},  // positive pitch looks down
          Case{{30, 90, 0}, {0.8660254f, -0.5f, 0}}}) {
        expect_near(quat_from_euler(c.euler) * Vec3(0, 0, 1), c.forward);
        // The round trip is judged by the direction it yields, not by the angles: at pitch 90, yaw
        // and roll turn about the same line, so different triples can describe one rotation.
        expect_near(quat_from_euler(euler_from_quat(quat_from_euler(c.euler))) * Vec3(0, 0, 1),
                    c.forward);
    }
    // Yaw comes back as 270 and not as the equivalent -90, so callers can rely on that form for
    // this angle.
    EXPECT_NEAR(euler_from_quat(quat_from_euler({20, 270, 0})).y, 270.0f, 1e-3f);
}

TEST(Transform, ParentingKeepsTheWorldPoseAndChildrenFollowTheParent) {
    Engine engine;
    GameObject& car = engine.create_object("Car");
    car.transform().set_position({10, 0, 5});
    car.transform().set_euler_angles({0, 90, 0});
    GameObject& light = engine.create_object("Light");
    light.transform().set_position({10, 1, 7});
    // With one argument, set_parent keeps the world pose and rewrites the local one to suit the
    // new parent.
    light.set_parent(&car);
    expect_near(light.transform().position(), {10, 1, 7});
    // The world offset from the car is (0, 1, 2). The car's yaw of 90 takes local +x to world -z,
    // so 2 along world z is -2 along local x.
    expect_near(light.transform().local_position(), {-2, 1, 0});
    // Only the position changes; the car keeps its yaw, so the light's world offset of (0, 1, 2)
    // now starts at the origin.
    car.transform().set_position({0, 0, 0});
    expect_near(light.transform().position(), {0, 1, 2});
    light.set_parent(nullptr);
    expect_near(light.transform().position(), {0, 1, 2});
}

// The world matrix is kept between changes: after each change anywhere above a piece (its own
// pose, a parent's or grandparent's, a new parent, a scale), read after the pieces were read
// once, it equals the product of the local matrices down the chain.
TEST(Transform, AKeptWorldMatrixFollowsEveryChangeAboveIt) {
    Engine engine;
    GameObject& lot = engine.create_object("Lot");
    GameObject& row = engine.create_object("Row", &lot);
    GameObject& cone = engine.create_object("Cone", &row);
    GameObject& stripe = engine.create_object("Stripe", &cone);
    GameObject& other = engine.create_object("OtherRow", &lot);
    other.transform().set_local_position({-4, 0, 0});
    stripe.transform().set_local_position({0, 0.4f, 0});
    // Walks from the object up to the top, putting each ancestor's matrix on the left, so the
    // result is top * ... * own. It reads local matrices only, which makes it an independent check
    // on world_matrix().
    const auto chain = [](const GameObject& o) {
        Mat4 m(1.0f);
        for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
            m = p->transform().local_matrix() * m;
        }
        return m;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes pile up on one hierarchy, so order matters: the cone goes to the other row while
    // the lot is already scaled by 2, and the stripe is placed last, which the check after the
    // loop depends on.
    const std::vector<Case> cases = {
        {"the lot moved",
         [&] {
             lot.transform().set_position({10, 0, 5});
         }},
        {"the row turned",
         [&] {
             row.transform().set_local_euler_angles({0, 30, 0});
         }},
        {"the cone moved",
         [&] {
             cone.transform().set_local_position({1, 0, 2});
         }},
        {"the lot scaled",
         [&] {
             lot.transform().set_local_scale({2, 2, 2});
         }},
        {"the cone moved to the other row, keeping its pose", [&] { cone.set_parent(&other); }},
        {"the other row moved",
         [&] {
             other.transform().set_local_position({-8, 1, 0});
         }},
        {"the cone taken out to the top", [&] { cone.set_parent(nullptr, false); }},
        {"the stripe placed in world space",
         [&] {
             stripe.transform().set_position({3, 3, 3});
         }},
    };
    for (const Case& c : cases) {
        // An object whose matrix was never read has no kept value that could go stale, so without
        // this pass the comparison would prove little.
        for (const GameObject* o : {&lot, &row, &cone, &stripe, &other}) {
            (void)o->transform().world_matrix();  // everything known before the change
        }
        c.change();
        for (const GameObject* o : {&lot, &row, &cone, &stripe, &other}) {
            const Mat4 kept = o->transform().world_matrix();
            const Mat4 fresh = chain(*o);
            for (int col = 0; col < 4; ++col) {
                for (int r = 0; r < 4; ++r) {
                    EXPECT_NEAR(kept[col][r], fresh[col][r], 1e-4f) << c.what << ": " << o->name();
                }
            }
        }
    }
    // The comparison in the loop would also hold if set_position had stored a wrong local
    // position, as both sides would share it. This checks the world position itself.
    expect_near(stripe.transform().position(), {3, 3, 3});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    Engine engine;
    GameObject& cam = engine.create_object("Camera");
    cam.transform().set_position({0, 5, -10});
    cam.transform().look_at({0, 0, 0});
    // Target minus camera position, scaled to length 1: about (0, -0.447, 0.894).
    const Vec3 expected = glm::normalize(Vec3(0, -5, 10));
    expect_near(cam.transform().forward(), expected);
    // Forward says nothing about roll, so a tilted camera would pass the check above; this one
    // requires it to stay level.
    EXPECT_NEAR(cam.transform().euler_angles().z, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace kb
