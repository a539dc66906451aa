// Ray and sphere queries, their filters, and the contact points kept for drawing.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "physics/physics_scene.h"

namespace kb::test {
namespace {

// Lays everything out along x = 0, so one line of sight meets it in order: car and crate at z =
// -5, trigger zone from z = 4 to 6, post from z = 9.5 to 10.5. Box sizes are full widths, so a
// face lies half a size from its centre.
class Queries : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.add_ground();
        GameObject& post = scene.engine.create_object("Post");
        post.transform().set_position({0.0f, 1.0f, 10.0f});
        post.add_component<BoxCollider>(Vec3(1.0f, 2.0f, 1.0f));
        GameObject& zone = scene.engine.create_object("Zone");
        zone.transform().set_position({0.0f, 1.0f, 5.0f});
        zone.add_component<BoxCollider>(Vec3(2.0f)).set_trigger(true);
        CarSettings settings;
        settings.position = {0.0f, 0.0f, -5.0f};
        car = build_test_car(scene.engine, settings);
        // A crate on the car's roof, with two colliders: a base and a lid.
        crate = &scene.engine.create_object("Crate");
        crate->transform().set_position({0.0f, 2.0f, -5.0f});
        crate_body = &crate->add_component<RigidBody>(5.0f);
        crate->add_component<BoxCollider>(Vec3(0.6f, 0.4f, 0.6f));
        // The lid has no RigidBody of its own and hangs from the crate, so its collider counts as
        // part of the crate's body. Its centre is 0.3 up because half the base (0.2) plus half the
        // lid (0.1) makes them meet without a gap.
        GameObject& lid = scene.engine.create_object("Lid", crate);
        lid.transform().set_local_position({0.0f, 0.3f, 0.0f});
        lid_collider = &lid.add_component<BoxCollider>(Vec3(0.6f, 0.2f, 0.6f));
        // Lets the car and crate settle, so the tests query resting poses and the last step has
        // contacts to show.
        scene.run(1.0f);
    }

    PhysicsScene scene;
    TestCar car;
    GameObject* crate = nullptr;
    RigidBody* crate_body = nullptr;
    BoxCollider* lid_collider = nullptr;
};

TEST_F(Queries, ARayHitsTheFirstSolidColliderAndSaysWhatItIs) {
    // The direction is 3 long on purpose: the distance must still come out in metres, 10 - 0.5 =
    // 9.5 to the post's near face, and not in multiples of the direction.
    auto hit = scene.world.raycast({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, 50.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Post") << "the trigger zone on the way is looked past";
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit->rigid_body, nullptr);

    QueryFilter with_triggers;
    with_triggers.include_triggers = true;
    hit = scene.world.raycast({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 50.0f, with_triggers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Zone");
    // The zone is 2 m wide around z = 5, so its near face is at z = 4.
    EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);

    // A 9 m ray ends half a metre short of the post. A direction of zero length must give no hit.
    EXPECT_FALSE(scene.world.raycast({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 9.0f));
    EXPECT_FALSE(scene.world.raycast({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 9.0f));
}

TEST_F(Queries, ARayFindsTheRightColliderOfABodyOrLooksPastIt) {
    // Measured from where the crate has settled, not from where it was created.
    const Vec3 above = crate->transform().position() + Vec3(0.0f, 5.0f, 0.0f);
    auto hit = scene.world.raycast(above, {0.0f, -1.0f, 0.0f}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, lid_collider);
    EXPECT_EQ(hit->rigid_body, crate_body);

    QueryFilter past_crate;
    // Ignoring the body drops both of its colliders, base and lid, so the ray goes on to the car.
    past_crate.ignore_body = crate_body;
    hit = scene.world.raycast(above, {0.0f, -1.0f, 0.0f}, 20.0f, past_crate);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, car.root) << "then the car's roof";
    // The filter holds one body, so the crate counts again from here. The ray moves to z = -3,
    // clear of the crate, whose near side is at about z = -4.7.
    past_crate.ignore_body = car.body;
    hit = scene.world.raycast({0.0f, 5.0f, -3.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, past_crate);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Ground");
}

TEST_F(Queries, ASphereCastStopsWhereTheSphereFirstTouches) {
    auto hit = scene.world.sphere_cast({0.0f, 1.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, 50.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Post");
    // The distance is how far the sphere's centre travels, 9.5 - 0.5 = 9.0, while the point lies
    // on the post's face.
    EXPECT_NEAR(hit->distance, 9.0f, 0.01f);
    EXPECT_NEAR(hit->point.z, 9.5f, 0.01f);
    // Passing beside the post, closer than the radius, still touches it.
    hit = scene.world.sphere_cast({0.9f, 1.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, 50.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Post");
    // The post's side is at x = 0.5. From x = 0.9 the gap is 0.4, less than the radius of 0.5;
    // from x = 1.1 it is 0.6, and the sphere passes.
    EXPECT_FALSE(scene.world.sphere_cast({1.1f, 1.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, 50.0f));
}

TEST_F(Queries, ContactPointsOfTheLastStepAreKeptForDrawing) {
    int wheels = 0;
    int solids = 0;
    // Nothing is stepped here: these are the contacts left by the last step of the fixture's run.
    for (const ContactPoint& p : scene.world.debug_contacts()) {
        wheels += p.kind == ContactPoint::Kind::Wheel;
        solids += p.kind == ContactPoint::Kind::Solid;
        if (p.kind == ContactPoint::Kind::Wheel) {
            EXPECT_NEAR(p.point.y, 0.0f, 0.01f);
            EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
        }
    }
    EXPECT_EQ(wheels, 4);
    EXPECT_GT(solids, 0) << "the crate on the roof";
}

}  // namespace
}  // namespace kb::test
