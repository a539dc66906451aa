// Fixed scenery (colliders on no rigid body), alone and among a crowded lot's worth of it:
// bodies run into it and both sides hear the collision, a piece game code moves is met where
// it was put, and pieces and bodies taken away in any order leave the others as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "physics/hook_journal.h"
#include "physics/physics_scene.h"

namespace kb::test {
namespace {

constexpr Vec3 kConeSize{0.4f, 0.7f, 0.4f};

GameObject& add_cone(Engine& engine, const std::string& name, const Vec3& at,
                     GameObject* parent = nullptr) {
    GameObject& cone = engine.create_object(name, parent);
    cone.set_tag("Barrier");
    cone.transform().set_position(at);
    cone.add_component<BoxCollider>(kConeSize).set_center({0.0f, 0.5f * kConeSize.y, 0.0f});
    return cone;
}

// Rows of cones 1.2 m apart on either side of the lane along z, as the crowded benchmark
// level has them.
void add_crowd(Engine& engine, int count) {
    GameObject& rows = engine.create_object("Crowd");
    for (int i = 0; i < count; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const int n = i / 2;
        add_cone(engine, "Crowd" + std::to_string(i),
                 {side * (6.0f + 1.2f * static_cast<float>(n / 41)), 0.0f,
                  -24.0f + 1.2f * static_cast<float>(n % 41)},
                 &rows);
    }
}

GameObject& add_crate(Engine& engine, const std::string& name, const Vec3& at) {
    GameObject& crate = engine.create_object(name);
    crate.set_tag("Crate");
    crate.transform().set_position(at);
    crate.add_component<RigidBody>(20.0f);
    crate.add_component<BoxCollider>(Vec3(0.6f)).set_friction(0.0f);  // slides on
    return crate;
}

// The object a ray straight down at (x, z) meets first.
const GameObject* found_at(const PhysicsScene& scene, float x, float z) {
    const auto hit = scene.world.raycast({x, 5.0f, z}, {0.0f, -1.0f, 0.0f}, 10.0f);
    return hit ? hit->object : nullptr;
}

TEST(FixedScenery, ACrateSentIntoAConeStopsThereAndBothHearItAloneOrInACrowd) {
    struct Case {
        int crowd;
        bool moved_into_the_way;  // the cone is put in the lane by code as the crate comes
    };
    for (const Case c : {Case{0, false}, Case{1900, false}, Case{1900, true}}) {
        SCOPED_TRACE(testing::Message() << c.crowd << " others, moved " << c.moved_into_the_way);
        PhysicsScene scene;
        scene.add_ground();
        add_crowd(scene.engine, c.crowd);
        GameObject& cone = add_cone(scene.engine, "Cone",
                                    c.moved_into_the_way ? Vec3(3.0f, 0.0f, 5.0f) : Vec3(0, 0, 5));
        auto& cone_journal = cone.add_component<HookJournal>();
        GameObject& crate = add_crate(scene.engine, "Crate", {0.0f, 0.3f, 0.0f});
        auto& crate_journal = crate.add_component<HookJournal>();
        scene.run(1.0f);

        crate.get_component<RigidBody>()->set_velocity({0.0f, 0.0f, 4.0f});
        if (c.moved_into_the_way) {
            scene.run(0.5f);
            EXPECT_TRUE(cone_journal.collisions.empty());
            cone.transform().set_position({0.0f, 0.0f, 5.0f});
            EXPECT_EQ(found_at(scene, 0.0f, 5.0f), &cone) << "met where it was put";
            EXPECT_NE(found_at(scene, 3.0f, 5.0f), &cone) << "and no longer where it was";
        }
        scene.run(3.0f);
        EXPECT_LT(crate.transform().position().z, 5.0f - 0.2f - 0.3f + 0.02f) << "stopped by it";
        EXPECT_GT(crate.transform().position().z, 3.0f) << "not before it";
        EXPECT_EQ(crate_journal.collisions_with("Barrier"), 1);
        EXPECT_EQ(cone_journal.collisions_with("Crate"), 1);
        ASSERT_FALSE(crate_journal.collisions.empty());
        EXPECT_GT(crate_journal.collisions.back().collision.relative_velocity.z, 3.0f)
            << "met at the speed it was sent";
        EXPECT_EQ(cone.transform().position(), Vec3(0.0f, 0.0f, 5.0f)) << "fixed: never moved";
    }
}

// Cones and crates on a grid, most of them switched off or destroyed in a scrambled order
// (the world's lists close up several times on the way), some cones switched on again.
TEST(FixedScenery, TakingPiecesAndBodiesAwayInAnyOrderLeavesTheRestAsTheyWere) {
    PhysicsScene scene;
    scene.add_ground();
    constexpr int kSide = 20;
    constexpr int kCones = kSide * kSide;
    constexpr int kCrates = 40;
    std::vector<GameObject*> cones;
    for (int i = 0; i < kCones; ++i) {
        cones.push_back(&add_cone(
            scene.engine, "Cone" + std::to_string(i),
            {2.0f * static_cast<float>(i % kSide), 0.0f, 2.0f * static_cast<float>(i / kSide)}));
    }
    std::vector<GameObject*> crates;
    for (int i = 0; i < kCrates; ++i) {
        crates.push_back(&add_crate(scene.engine, "Crate" + std::to_string(i),
                                    {2.0f * static_cast<float>(i), 0.3f, -5.0f}));
    }
    scene.run(1.5f);

    // Three cones in four go, and every other crate: a scrambled order.
    std::vector<bool> cone_gone(kCones, false);
    for (int k = 0; k < kCones; ++k) {
        const int i = (k * 7919) % kCones;
        if (i % 4 != 0) {
            cone_gone[i] = true;
            if (i % 3 == 0) {
                scene.engine.destroy_immediate(*cones[i]);
            } else {
                cones[i]->set_active(false);
            }
        }
    }
    std::vector<bool> crate_gone(kCrates, false);
    for (int k = 0; k < kCrates; ++k) {
        const int i = (k * 13) % kCrates;
        if (i % 2 == 1) {
            crate_gone[i] = true;
            scene.engine.destroy(*crates[i]);
        }
    }
    scene.step();
    // A few switched-off cones come back.
    for (int i = 1; i < kCones; i += 50) {
        if (i % 3 != 0) {
            cone_gone[i] = false;
            cones[i]->set_active(true);
        }
    }
    scene.step();

    for (int i = 0; i < kCones; ++i) {
        const float x = 2.0f * static_cast<float>(i % kSide);
        const float z = 2.0f * static_cast<float>(i / kSide);
        const GameObject* found = found_at(scene, x, z);
        ASSERT_NE(found, nullptr);
        if (cone_gone[i]) {
            EXPECT_EQ(found->name(), "Ground") << "cone " << i;
        } else {
            EXPECT_EQ(found, cones[i]) << "cone " << i;
        }
    }
    // Each remaining crate is still its own object's body: pushed, it moves that object.
    for (int i = 0; i < kCrates; i += 2) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(crate_gone[i]);
        EXPECT_EQ(found_at(scene, 2.0f * static_cast<float>(i), -5.0f), crates[i]);
        crates[i]->get_component<RigidBody>()->set_velocity({0.0f, 3.0f, 0.0f});
    }
    scene.step(5);
    for (int i = 0; i < kCrates; ++i) {
        if (!crate_gone[i]) {
            EXPECT_GT(crates[i]->transform().position().y, 0.5f) << "crate " << i;
            EXPECT_NEAR(crates[i]->transform().position().x, 2.0f * static_cast<float>(i), 0.05f);
        }
    }
}

}  // namespace
}  // namespace kb::test
