// Rigid bodies and colliders: falling and resting on each shape, placement by game code,
// kinematic bodies, frozen rotation, the centre of mass, switching objects off and on, and
// a world added after its objects.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "physics/physics_scene.h"

namespace kb::test {
namespace {

// The angle between the object's up and the world's: 0 is upright, 90 on its side, 180 upside
// down. Rounding can take the dot product just past 1, where acos gives NaN, hence the clamp.
float tilt_degrees(const GameObject& o) {
    return glm::degrees(
        std::acos(std::clamp(glm::dot(o.transform().up(), Vec3(0, 1, 0)), -1.0f, 1.0f)));
}

TEST(RigidBodies, FallUnderGravity) {
    PhysicsScene scene;
    GameObject& ball = scene.engine.create_object("Ball");
    ball.transform().set_position({0.0f, 20.0f, 0.0f});
    auto& body = ball.add_component<RigidBody>(2.0f);
    ball.add_component<SphereCollider>(0.2f);
    scene.run(1.0f);
    // The exact fall is 4.905 m. Fixed steps of 0.02 s that update the velocity before the
    // position fall about 0.1 m further in a second, which the tolerance has to cover.
    EXPECT_NEAR(ball.transform().position().y, 20.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body.velocity().y, -9.81f, 0.01f);
    EXPECT_EQ(scene.world.gravity(), Vec3(0.0f, -9.81f, 0.0f));
}

TEST(RigidBodies, EachShapeComesToRestOnTheGroundAtItsSize) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> add;
        // Height of the object's origin at rest, which need not be the middle of its shape.
        float rest_height;
    };
    const Case cases[] = {
        {"box", [](GameObject& o) { o.add_component<BoxCollider>(Vec3(1.0f, 0.6f, 2.0f)); }, 0.3f},
        {"sphere", [](GameObject& o) { o.add_component<SphereCollider>(0.4f); }, 0.4f},
        {"capsule lying along x",
         [](GameObject& o) {
             // Lying down, the capsule rests on its side, so the radius of 0.3 sets the height and
             // its length plays no part.
             o.add_component<CapsuleCollider>(0.3f, 2.0f, CapsuleCollider::Axis::X);
         },
         0.3f},
        {"box offset from its object",
         [](GameObject& o) {
             // The box's centre is 0.5 above the origin and its half height is 0.5, so the origin
             // ends up level with the ground.
             o.add_component<BoxCollider>(Vec3(1.0f)).set_center({0.0f, 0.5f, 0.0f});
         },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so no shape can land on the one before.
        PhysicsScene scene;
        scene.add_ground();
        GameObject& o = scene.engine.create_object("Thing");
        o.transform().set_position({0.0f, 1.5f, 0.0f});
        auto& body = o.add_component<RigidBody>(10.0f);
        c.add(o);
        scene.run(4.0f);
        EXPECT_NEAR(o.transform().position().y, c.rest_height, 0.01f);
        EXPECT_LT(std::fabs(body.velocity().y), 0.01f) << "at rest (a capsule may still roll)";
    }
}

TEST(RigidBodies, PlacingTheObjectMovesTheBody) {
    PhysicsScene scene;
    scene.add_ground();
    GameObject& crate = scene.engine.create_object("Crate");
    crate.add_component<RigidBody>(10.0f);
    crate.add_component<BoxCollider>(Vec3(1.0f));
    // Placed after its components were added, so the body has to follow the transform from the
    // very first step.
    crate.transform().set_position({0.0f, 0.5f, 0.0f});
    scene.run(1.0f);
    // Position and rotation are both written before the next step, and the body must take up the
    // two together. The crate is resting by now, so the placement also has to set it falling
    // again.
    crate.transform().set_position({5.0f, 3.0f, -2.0f});
    crate.transform().set_euler_angles({0.0f, 90.0f, 0.0f});
    scene.step();
    EXPECT_NEAR(crate.transform().position().x, 5.0f, 1e-4f);
    EXPECT_LT(crate.transform().position().y, 3.0f) << "and it falls from there";
    scene.run(3.0f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(crate.transform().position().z, -2.0f, 1e-3f);
    EXPECT_NEAR(crate.transform().euler_angles().y, 90.0f, 0.1f);
}

TEST(RigidBodies, KinematicBodyStaysPutOrGoesWhereItIsPutAndPushes) {
    PhysicsScene scene;
    scene.add_ground();
    GameObject& pusher = scene.engine.create_object("Pusher");
    // The 1 m box hangs 0.1 m above the ground at this height, so gravity would show as a drop.
    pusher.transform().set_position({0.0f, 0.6f, 0.0f});
    auto& body = pusher.add_component<RigidBody>(100.0f);
    body.set_kinematic(true);
    pusher.add_component<BoxCollider>(Vec3(1.0f));
    GameObject& crate = scene.engine.create_object("Crate");
    crate.transform().set_position({0.0f, 0.5f, 2.0f});
    crate.add_component<RigidBody>(5.0f);
    crate.add_component<BoxCollider>(Vec3(1.0f));
    scene.run(2.0f);
    // Compared exactly: physics must not write even a rounding error into a kinematic object's
    // place.
    EXPECT_EQ(pusher.transform().position(), Vec3(0.0f, 0.6f, 0.0f)) << "no gravity for it";
    for (int i = 0; i < 100; ++i) {  // game code moves it 2 m forward over 2 s
        // Counting from i + 1 makes the last of the 100 steps land on z = 2, at 0.02 m a step.
        pusher.transform().set_position({0.0f, 0.6f, 0.02f * static_cast<float>(i + 1)});
        scene.step();
    }
    EXPECT_EQ(pusher.transform().position(), Vec3(0.0f, 0.6f, 2.0f));
    // The pusher's front face ends at z = 2.5 and the crate is 0.5 deep from its centre, so it
    // must be near 3.0 or beyond. The 0.1 m below that allows for slight overlap.
    EXPECT_GT(crate.transform().position().z, 2.9f) << "the crate was pushed out of the way";
}

TEST(RigidBodies, FrozenRotationKeepsABodyFromToppling) {
    // The run without freezing is the control: it shows that this drop does topple the crate.
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen);
        PhysicsScene scene;
        scene.add_ground();
        GameObject& crate = scene.engine.create_object("Crate");
        crate.transform().set_position({0.0f, 1.5f, 0.0f});
        crate.transform().set_euler_angles({0.0f, 0.0f, 30.0f});
        auto& body = crate.add_component<RigidBody>(10.0f);
        body.set_freeze_rotation(frozen);
        crate.add_component<BoxCollider>(Vec3(1.0f));
        const Quat start = crate.transform().rotation();
        scene.run(3.0f);
        if (frozen) {
            // The inverse of the start rotation times the present one is the turn made since, so
            // its angle is zero if nothing rotated.
            EXPECT_LT(glm::degrees(glm::angle(glm::inverse(start) * crate.transform().rotation())),
                      0.01f);
            EXPECT_EQ(body.angular_velocity(), Vec3(0.0f));
        } else {
            EXPECT_NEAR(std::fmod(tilt_degrees(crate), 90.0f), 0.0f, 1.0f) << "it fell onto a face";
        }
    }
}

TEST(RigidBodies, ALowCentreOfMassRightsATiltedPost) {
    struct Case {
        // Measured from the post's middle along its own axis: -0.9 is 0.1 m above the base of the
        // 2 m post.
        float com_height;
        bool stands;
    };
    // The post rights itself while its centre of mass is inside the lower edge of its base, which
    // is 0.25 x cos 25 = 0.23 m out from the base's middle. At -0.9 the lean carries the centre
    // out 0.1 x sin 25 = 0.04 m, so it stands; at 0 it is 1 x sin 25 = 0.42 m, so it falls.
    for (const Case c : {Case{-0.9f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.com_height);
        PhysicsScene scene;
        scene.add_ground();
        GameObject& post = scene.engine.create_object("Post");
        // A 2 m post leaning 25 degrees, its base on the ground.
        post.transform().set_euler_angles({0.0f, 0.0f, 25.0f});
        // The rotation has to be set first, since up() reads it. One metre along the leaning axis
        // puts the middle of the base just above the origin.
        post.transform().set_position(post.transform().up() * 1.0f + Vec3(0.0f, 0.01f, 0.0f));
        auto& body = post.add_component<RigidBody>(20.0f);
        body.set_center_of_mass({0.0f, c.com_height, 0.0f});
        post.add_component<BoxCollider>(Vec3(0.5f, 2.0f, 0.5f));
        scene.run(5.0f);
        if (c.stands) {
            EXPECT_LT(tilt_degrees(post), 2.0f);
        } else {
            EXPECT_GT(tilt_degrees(post), 80.0f);
        }
    }
}

TEST(RigidBodies, SwitchingAnObjectOffTakesItOutOfTheWorld) {
    PhysicsScene scene;
    GameObject& shelf = scene.engine.create_object("Shelf");
    shelf.transform().set_position({0.0f, 1.0f, 0.0f});
    // Without a RigidBody the shelf is fixed. Its top is at 1.1, so the crate's centre rests at
    // 1.6. There is no ground below it.
    shelf.add_component<BoxCollider>(Vec3(2.0f, 0.2f, 2.0f));
    GameObject& crate = scene.engine.create_object("Crate");
    crate.transform().set_position({0.0f, 1.6f, 0.0f});
    crate.add_component<RigidBody>(5.0f);
    crate.add_component<BoxCollider>(Vec3(1.0f));
    scene.run(1.0f);
    EXPECT_NEAR(crate.transform().position().y, 1.6f, 0.01f);

    crate.set_active(false);  // a switched-off body neither moves nor is hit
    scene.run(1.0f);
    EXPECT_NEAR(crate.transform().position().y, 1.6f, 0.01f);
    // With the crate off, the ray meets the shelf instead. The shelf has to be active here,
    // because the result is read without first asking whether there was a hit.
    EXPECT_FALSE(scene.world.raycast({0.0f, 5.0f, 0.0f}, {0, -1, 0}, 10.0f)->object == &crate);
    crate.set_active(true);
    scene.run(4.0f);
    // The crate must really be asleep, or the next check would not show that losing its support
    // wakes it.
    ASSERT_TRUE(crate.get_component<RigidBody>()->is_sleeping());
    shelf.set_active(false);  // and a switched-off shelf holds nothing up, even asleep
    scene.run(0.5f);
    // Half a second of free fall is about 1.2 m, which takes the crate from 1.6 to roughly 0.4.
    EXPECT_LT(crate.transform().position().y, 1.0f);
}

// A crate asleep on a shelf, each under a holder object: the physics leaves the sleeping
// crate's object alone step after step, and takes up whatever game code places, the crate
// itself or what either of them hangs from.
TEST(RigidBodies, ASleepingBodyIsLeftAloneUntilItOrWhatItHangsFromIsPlaced) {
    struct Case {
        const char* what;
        std::function<void(GameObject& crate, GameObject& crate_holder, GameObject& shelf_holder)>
            place;
        // True if the crate should end on the ground, with its centre at 0.5; false if it should
        // be on the shelf, at 1.6.
        bool falls;
    };
    const std::vector<Case> cases = {
        {"nothing placed", [](GameObject&, GameObject&, GameObject&) {}, false},
        {"the crate slid off the shelf",
         [](GameObject& crate, GameObject&, GameObject&) {
             crate.transform().set_position({5.0f, 1.6f, 0.0f});
         },
         true},
        {"the crate's holder moved off the shelf",
         [](GameObject&, GameObject& holder, GameObject&) {
             // Only the parent is written; the crate's world place becomes x = 5 through it, well
             // past the shelf's edge at x = 1.
             holder.transform().set_position({5.0f, 0.0f, 0.0f});
         },
         true},
        {"the shelf's holder moved from under the crate",
         [](GameObject&, GameObject&, GameObject& holder) {
             // Nothing about the crate changes here, so it has to be woken by its support going
             // away.
             holder.transform().set_position({-5.0f, 0.0f, 0.0f});
         },
         true},
        {"the crate lifted in place",
         [](GameObject& crate, GameObject&, GameObject&) {
             // Still above the shelf but 0.1 m clear of it, so the body must wake and drop back to
             // 1.6.
             crate.transform().set_position({0.0f, 1.7f, 0.0f});
         },
         false},
    };
    for (const Case& c : cases) {
        PhysicsScene scene;
        scene.add_ground();
        GameObject& shelf_holder = scene.engine.create_object("ShelfHolder");
        GameObject& shelf = scene.engine.create_object("Shelf", &shelf_holder);
        shelf.transform().set_local_position({0.0f, 1.0f, 0.0f});
        shelf.add_component<BoxCollider>(Vec3(2.0f, 0.2f, 2.0f));
        GameObject& crate_holder = scene.engine.create_object("CrateHolder");
        GameObject& crate = scene.engine.create_object("Crate", &crate_holder);
        crate.transform().set_local_position({0.0f, 1.6f, 0.0f});
        auto& body = crate.add_component<RigidBody>(5.0f);
        crate.add_component<BoxCollider>(Vec3(1.0f));
        scene.run(4.0f);
        ASSERT_TRUE(body.is_sleeping()) << c.what;
        // Taken once the body sleeps. A write to the transform during the next second would change
        // it, even one that put back the same values.
        const unsigned revision = crate.transform().revision();
        scene.run(1.0f);
        EXPECT_EQ(crate.transform().revision(), revision) << c.what << ": a sleeping body's "
                                                          << "object is not written again";
        c.place(crate, crate_holder, shelf_holder);
        // The fall of 1.1 m from shelf to ground takes about 0.5 s, and the rest is for settling.
        scene.run(1.5f);
        if (c.falls) {
            EXPECT_LT(crate.transform().position().y, 0.8f) << c.what;
        } else {
            // Back on the shelf (a lift the physics missed would leave it in the air).
            EXPECT_NEAR(crate.transform().position().y, 1.6f, 0.03f) << c.what;
        }
        // Where the physics has it is where the scene has it.
        const Vec3 at = crate.transform().position();
        // Starts 3 m above where the scene has the crate. If the body had been left at its old
        // place, the ray would meet something else.
        const auto hit = scene.world.raycast(at + Vec3(0.0f, 3.0f, 0.0f), {0, -1, 0}, 10.0f);
        ASSERT_TRUE(hit.has_value()) << c.what;
        EXPECT_EQ(hit->object, &crate) << c.what;
    }
}

TEST(RigidBodies, ACrateSlidesOverATiledGroundWithoutCatchingOnItsEdges) {
    PhysicsScene scene;
    // 41 points a side make 40 tiles a side.
    const int points = 41;  // 10 m tiles
    auto& ground = scene.engine.create_object("Ground").add_component<MeshCollider>();
    ground.set_height_grid(points, points, 10.0f, std::vector<float>(points * points, 0.0f));
    ground.set_friction(0.0f);
    GameObject& crate = scene.engine.create_object("Crate");
    auto& body = crate.add_component<RigidBody>(10.0f);
    // With no friction on either surface the crate should keep its speed, so lost distance means
    // it caught on something.
    crate.add_component<BoxCollider>(Vec3(1.0f)).set_friction(0.0f);
    crate.transform().set_position({3.0f, 0.5f, 3.0f});
    scene.run(0.5f);
    // 300 steps of 0.02 s at 7 m/s are 42 m along each axis, from 3 to 45, over at least four tile
    // edges each way.
    body.set_velocity({7.0f, 0.0f, 7.0f});  // diagonally, across many tile edges
    float bump = 0.0f;
    for (int i = 0; i < 300; ++i) {
        scene.step();
        // Keeps the largest vertical speed of the whole slide, as a kick from an edge could be
        // gone again by the end.
        bump = std::max(bump, std::fabs(body.velocity().y));
    }
    EXPECT_LT(bump, 0.5f);
    EXPECT_NEAR(crate.transform().position().x, 45.0f, 0.5f);
    EXPECT_NEAR(crate.transform().position().z, 45.0f, 0.5f);
}

TEST(RigidBodies, AWorldAddedAfterItsObjectsTakesThemIn) {
    Engine engine;
    GameObject& ball = engine.create_object("Ball");
    ball.transform().set_position({0.0f, 10.0f, 0.0f});
    auto& body = ball.add_component<RigidBody>(1.0f);
    ball.add_component<SphereCollider>(0.5f);
    // No world exists yet, so the component has to hold this velocity until one takes the body in.
    body.set_velocity({1.0f, 0.0f, 0.0f});
    // From here the world must find the objects already in the engine, as none is created after
    // it.
    engine.add_system<PhysicsWorld>(engine);
    engine.run_frames(30);
    EXPECT_LT(ball.transform().position().y, 9.0f);
    EXPECT_GT(ball.transform().position().x, 0.3f) << "with the velocity it was given";
}

TEST(RigidBodies, BadSettingsAreRefusedWithAMessage) {
    PhysicsScene scene;
    GameObject& crate = scene.engine.create_object("Crate");
    auto& body = crate.add_component<RigidBody>(5.0f);
    // Emptied so that the message found below can only come from the calls that follow.
    Log::get().clear();
    body.set_mass(0.0f);
    // NaN would spread through the body's motion, so the call must leave the old velocity of zero
    // in place.
    body.set_velocity({NAN, 0.0f, 0.0f});
    EXPECT_EQ(body.mass(), 5.0f);
    EXPECT_EQ(body.velocity(), Vec3(0.0f));
    EXPECT_TRUE(Log::get().contains("RigidBody on 'Crate': the mass must be above 0 kg"));
    GameObject& lot = scene.engine.create_object("Lot", &crate);
    // There is one vertex, so indices 1 and 2 point past the end. Unlike the setters above, this
    // call throws.
    EXPECT_THROW(lot.add_component<MeshCollider>().set_mesh({Vec3(0.0f)}, {0, 1, 2}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace kb::test
