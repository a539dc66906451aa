// The wheel's ground query against triangle-mesh ground gives what the general convex sweep
// gives (the behaviour the driving was tuned with): on flat ground, on rolling and sloping
// ground, over a kerb's step and edge, off the mesh's side, and it leaves anything else near
// the wheel to the general sweep.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/bullet/records.h"
#include "engine/physics/bullet/wheel_ground_query.h"

namespace kb::physics_detail {
namespace {

constexpr btScalar kGroundDot = 0.2f;
constexpr btScalar kRadius = 0.34f;

// A grid of heights as a triangle mesh, 0.5 m cells, starting at (x0, z0).
struct MeshGround {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject object;

    template <class Height>
    MeshGround(int cells, btScalar x0, btScalar z0, Height height) {
        const int n = cells + 1;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                const btScalar x = x0 + 0.5f * static_cast<btScalar>(c);
                const btScalar z = z0 + 0.5f * static_cast<btScalar>(r);
                vertices.insert(vertices.end(), {x, height(x, z), z});
            }
        }
        for (int r = 0; r < cells; ++r) {
            for (int c = 0; c < cells; ++c) {
                const int i = r * n + c;
                indices.insert(indices.end(), {i, i + n, i + 1, i + 1, i + n, i + n + 1});
            }
        }
        array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3),
                                                             indices.data(), 3 * sizeof(int), n * n,
                                                             vertices.data(), 3 * sizeof(btScalar));
        shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
        object.setCollisionShape(shape.get());
    }
};

struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    void add(btCollisionObject& o) { world.addCollisionObject(&o, kStaticGroup, kStaticMask); }
};

btScalar kerb(btScalar x, btScalar /*z*/) {
    return x > 2.1f ? 0.15f : 0.0f;  // a 15 cm step (its face is one cell's slope)
}
btScalar rolling(btScalar x, btScalar z) {
    return 0.05f * std::sin(0.6f * x) * std::cos(0.4f * z) + 0.12f * x / 4.0f;
}
btScalar ramp(btScalar x, btScalar /*z*/) {
    return x > 1.0f ? 0.3f * (x - 1.0f) : 0.0f;  // 17 degrees up from x = 1
}

void expect_same_as_general(World& w, const char* what) {
    int fast_answers = 0;
    int hits = 0;
    double total_difference = 0;
    const btVector3 up(0, 1, 0);
    for (btScalar x = -3.0f; x <= 4.0f; x += 0.13f) {
        for (btScalar z = -3.0f; z <= 3.0f; z += 0.37f) {
            for (btScalar y : {0.1f, 0.25f, 0.45f}) {
                const btVector3 mount(x, y, z);
                const btVector3 from = mount + up * kRadius;
                const btVector3 to = mount - up * 0.3f;
                WheelGroundHit general;
                general_wheel_sweep(w.world, nullptr, from, to, kRadius, up, kGroundDot, general);
                WheelGroundHit fast;
                if (!wheel_ground_query(w.world, nullptr, from, to, kRadius, up, kGroundDot,
                                        fast)) {
                    continue;  // left to the general sweep
                }
                ++fast_answers;
                const auto where = [&] {
                    return std::string(what) + " at " + std::to_string(x) + ", " +
                           std::to_string(y) + ", " + std::to_string(z);
                };
                // The general sweep's answers come with a small tolerance: a touch at the
                // very end of the travel (a wheel hanging free, with no load) may go either way.
                const bool grazing = (general.hit && general.fraction > 0.998f) ||
                                     (fast.hit && fast.fraction > 0.998f);
                if (grazing) {
                    continue;
                }
                ASSERT_EQ(fast.hit, general.hit) << where();
                if (!fast.hit) {
                    continue;
                }
                // Along a 0.64 m path: within 5 mm where the tyre meets an edge of the mesh's
                // rim (the general sweep is the less exact one there), and a small fraction
                // of a millimetre on the whole.
                EXPECT_NEAR(fast.fraction, general.fraction, 0.008f) << where();
                total_difference += std::fabs(fast.fraction - general.fraction);
                ++hits;
                // The general sweep places a contact on an edge less exactly (the fraction
                // and the normal, which set the spring's force, agree closely).
                EXPECT_LT((fast.point - general.point).length(), 0.02f) << where();
                EXPECT_GT(fast.normal.dot(general.normal.normalized()), 0.995f) << where();
                EXPECT_EQ(fast.object, general.object) << where();
            }
        }
    }
    EXPECT_GT(fast_answers, 100) << what << ": the cheap query should answer here";
    ASSERT_GT(hits, 0) << what;
    EXPECT_LT(total_difference / hits, 0.0005) << what;
}

TEST(WheelGroundQuery, MatchesTheGeneralSweepOnMeshGround) {
    struct Case {
        const char* what;
        btScalar (*height)(btScalar, btScalar);
    };
    const Case cases[] = {
        {"flat", [](btScalar, btScalar) { return btScalar(0); }},
        {"kerb", kerb},
        {"rolling", rolling},
        {"ramp", ramp},
    };
    for (const Case& c : cases) {
        World w;
        // Smaller than the sampled area, so that wheels off its side and over its rim count.
        MeshGround ground(12, -2.5f, -2.5f, c.height);
        w.add(ground.object);
        expect_same_as_general(w, c.what);
    }
}

// A box as the game's colliders make it: its margin inside its size.
struct Box {
    btBoxShape shape;
    btCollisionObject object;
    Box(const btVector3& half, const btTransform& place) : shape(half) {
        shape.setMargin(std::min(btScalar(0.04f), 0.2f * half[half.minAxis()]));
        object.setCollisionShape(&shape);
        object.setWorldTransform(place);
    }
};

TEST(WheelGroundQuery, MatchesTheGeneralSweepOnBoxesAndAMovedMesh) {
    {
        World w;
        MeshGround ground(12, -3.0f, -3.0f, rolling);
        ground.object.setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(0.3f, -0.1f, 0.2f)));
        w.add(ground.object);
        expect_same_as_general(w, "turned and moved mesh");
    }
    // The game's ground slab with a kerb, a turned kerb and a ramp on it.
    World w;
    const btQuaternion level = btQuaternion::getIdentity();
    Box slab(btVector3(20, 0.5f, 20), btTransform(level, btVector3(0, -0.5f, 0)));
    Box kerb(btVector3(0.15f, 0.075f, 3), btTransform(level, btVector3(1.0f, 0.075f, 0)));
    Box turned(btVector3(0.15f, 0.1f, 1.5f),
               btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(3.0f, 0.1f, 1.0f)));
    Box ramp(btVector3(1.0f, 0.05f, 1.5f),
             btTransform(btQuaternion(btVector3(0, 0, 1), 0.26f), btVector3(-1.8f, 0.2f, 0)));
    for (Box* b : {&slab, &kerb, &turned, &ramp}) {
        w.add(b->object);
    }
    expect_same_as_general(w, "slab, kerbs and ramp");
}

TEST(WheelGroundQuery, LeavesShapesItDoesNotKnowToTheGeneralSweep) {
    World w;
    MeshGround ground(12, -3.0f, -3.0f, rolling);
    w.add(ground.object);
    btCapsuleShape capsule(0.2f, 1.0f);
    btCollisionObject cone;
    cone.setCollisionShape(&capsule);
    cone.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)));
    w.add(cone);
    const btVector3 up(0, 1, 0);
    WheelGroundHit hit;
    EXPECT_FALSE(wheel_ground_query(w.world, nullptr, btVector3(0, 0.6f, 0), btVector3(0, -0.1f, 0),
                                    kRadius, up, kGroundDot, hit))
        << "a capsule under the wheel is for the general sweep";
    EXPECT_TRUE(wheel_ground_query(w.world, nullptr, btVector3(2.5f, 0.6f, 2.5f),
                                   btVector3(2.5f, -0.1f, 2.5f), kRadius, up, kGroundDot, hit));
    EXPECT_TRUE(wheel_ground_query(w.world, nullptr, btVector3(20, 0.6f, 20),
                                   btVector3(20, -0.1f, 20), kRadius, up, kGroundDot, hit));
    EXPECT_FALSE(hit.hit) << "nothing near the path, no ground";
}

TEST(WheelGroundQuery, ATyreStartingInsideTheGroundIsLeftToTheGeneralSweep) {
    World w;
    MeshGround ground(8, -2.0f, -2.0f, [](btScalar, btScalar) { return btScalar(0); });
    w.add(ground.object);
    const btVector3 up(0, 1, 0);
    WheelGroundHit hit;
    EXPECT_FALSE(wheel_ground_query(w.world, nullptr, btVector3(0, 0.2f, 0), btVector3(0, -0.4f, 0),
                                    kRadius, up, kGroundDot, hit));
}

}  // namespace
}  // namespace kb::physics_detail
