// Trigger entry and collision start hooks: once per entry or new contact, on the right
// objects, with the right other side; not again for resting or frozen contacts; safe when a
// hook switches off or destroys what it was told about.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "physics/hook_journal.h"
#include "physics/physics_scene.h"

namespace kb::test {
namespace {

// The test car on a flat lot, with a journal on its root.
class CarHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.add_ground(1000.0f);
        car = build_test_car(scene.engine);
        // Added before the settling run, so any contact reported during the landing is recorded
        // too.
        car_journal = &car.root->add_component<HookJournal>();
        scene.run(1.0f);
    }

    // `at` is the middle of the box, so a box standing on the ground needs half its height as y.
    // The engine owns the object that is returned.
    GameObject& add_box(const std::string& name, const std::string& tag, const Vec3& at,
                        const Vec3& size, bool trigger) {
        GameObject& o = scene.engine.create_object(name);
        o.set_tag(tag);
        o.transform().set_position(at);
        o.add_component<BoxCollider>(size).set_trigger(trigger);
        return o;
    }

    // Drives at about `kmh` (negative backs up) until `done` says so, or 20 s have passed.
    template <class Done>
    void drive(float kmh, Done done) {
        // `done` is asked before every step, so nothing moves if it already holds. Running out of
        // time ends the loop in the same way, and the checks after the call have to notice it.
        for (int i = 0; i < 1000 && !done(); ++i) {
            const float error = kmh / 3.6f - car.vehicle->forward_speed();
            set_all(car, std::clamp(error * 1500.0f, -600.0f, 600.0f), 0.0f);
            scene.step();
        }
        // Only the pedals are released; the car rolls on unless the caller brakes it.
        set_all(car, 0.0f, 0.0f);
    }
    float z() const { return car.root->transform().position().z; }

    // The scene's engine owns what car and car_journal point to, so those pointers are good only
    // as long as this scene lives.
    PhysicsScene scene;
    TestCar car;
    HookJournal* car_journal = nullptr;
};

TEST_F(CarHooks, TriggerEntryFiresOncePerEntryOnBothSides) {
    // Reaches from z = 10.5 to 13.5 and down to y = 0, where it touches the ground. That makes the
    // check on the total number of entries below a real one.
    GameObject& zone = add_box("Finish", "Finish", {0.0f, 1.0f, 12.0f}, {4.0f, 2.0f, 3.0f}, true);
    auto& zone_journal = zone.add_component<HookJournal>();

    drive(10.0f, [&] { return z() > 20.0f; });  // through it
    EXPECT_EQ(zone_journal.triggers_with("Player"), 1);
    EXPECT_EQ(car_journal->triggers_with("Finish"), 1);
    EXPECT_EQ(zone_journal.triggers.size(), 1u) << "the ground is no trigger's business";

    drive(-10.0f, [&] { return z() < 4.0f; });  // back out through it
    EXPECT_EQ(zone_journal.triggers_with("Player"), 2);
    EXPECT_EQ(car_journal->triggers_with("Finish"), 2);

    drive(6.0f, [&] { return z() > 12.0f; });  // stop inside
    // The car must stand still inside, so that the entries counted from here on cannot come from
    // its own driving.
    set_all(car, 0.0f, 5000.0f);
    scene.run(1.0f);
    EXPECT_EQ(zone_journal.triggers_with("Player"), 3);

    // Frozen inside for 4 s and released: still the same visit.
    car.body->set_kinematic(true);
    scene.run(4.0f);
    car.body->set_kinematic(false);
    scene.run(1.0f);
    EXPECT_EQ(zone_journal.triggers_with("Player"), 3);

    // Switching the zone off and on again is a new entry.
    zone.set_active(false);
    // A step in between lets the world see the zone gone; the next one then finds the car inside
    // and reports a fresh entry.
    scene.step();
    zone.set_active(true);
    scene.step();
    EXPECT_EQ(zone_journal.triggers_with("Player"), 4);
    EXPECT_EQ(car_journal->triggers_with("Finish"), 4);
}

TEST_F(CarHooks, CollisionStartFiresOncePerNewContact) {
    GameObject& barrier =
        add_box("Barrier", "Barrier", {0.0f, 0.75f, 8.0f}, {4.0f, 1.5f, 1.0f}, false);
    auto& barrier_journal = barrier.add_component<HookJournal>();

    // In at walking pace, then keep pushing against it for 2 s.
    drive(5.0f, [&] { return !car_journal->collisions.empty(); });
    set_all(car, 300.0f, 0.0f);
    scene.run(2.0f);
    // Two seconds of pushing must add nothing to the first touch. As an ASSERT it also guards the
    // front() calls below, which need an entry.
    ASSERT_EQ(car_journal->collisions_with("Barrier"), 1);
    EXPECT_EQ(barrier_journal.collisions_with("Player"), 1);
    const Collision& hit = car_journal->collisions.front().collision;
    // A dot product above 0.9 allows the normal to lean about 26 degrees from straight back.
    EXPECT_GT(glm::dot(hit.normal, Vec3(0, 0, -1)), 0.9f) << "pointing from the barrier to the car";
    EXPECT_GT(hit.relative_velocity.z, 0.5f) << "the car was moving into the barrier";
    // The barrier is 1 m deep around z = 8, so the face towards the car is at 7.5.
    EXPECT_NEAR(hit.point.z, 7.5f, 0.1f);
    EXPECT_EQ(barrier_journal.collisions.front().collision.other_body, car.body);

    // Frozen against it and released: still the same contact.
    car.body->set_kinematic(true);
    scene.run(1.0f);
    car.body->set_kinematic(false);
    scene.run(1.0f);
    EXPECT_EQ(car_journal->collisions_with("Barrier"), 1);

    // Back off and hit it again.
    drive(-5.0f, [&] { return z() < 0.0f; });
    // Waits for a second entry of any kind; the tag counts below then show that it was the
    // barrier.
    drive(5.0f, [&] { return car_journal->collisions.size() > 1; });
    EXPECT_EQ(car_journal->collisions_with("Barrier"), 2);
    EXPECT_EQ(barrier_journal.collisions_with("Player"), 2);
    EXPECT_EQ(car_journal->collisions_with("Ground"), 0) << "a car on its wheels touches nothing";
}

TEST(ContactHooks, ACollisionReachesTheColliderObjectAndItsBodyObject) {
    PhysicsScene scene;
    GameObject& cart = scene.engine.create_object("Cart");
    auto& body = cart.add_component<RigidBody>(50.0f);
    // Without gravity or rotation the cart glides straight along z, needs no floor, and can only
    // meet the wall with its nose.
    body.set_use_gravity(false);
    body.set_freeze_rotation(true);
    auto& cart_journal = cart.add_component<HookJournal>();
    GameObject& nose = scene.engine.create_object("Nose", &cart);
    nose.set_tag("Player");
    nose.transform().set_local_position({0.0f, 0.0f, 1.0f});
    auto& nose_collider = nose.add_component<BoxCollider>(Vec3(0.5f));
    auto& nose_journal = nose.add_component<HookJournal>();
    GameObject& tail = scene.engine.create_object("Tail", &cart);
    // A second collider on the same body, well away from the wall: it shows that a hit is not
    // passed on to colliders that took no part.
    tail.transform().set_local_position({0.0f, 0.0f, -1.0f});
    tail.add_component<BoxCollider>(Vec3(0.5f));
    auto& tail_journal = tail.add_component<HookJournal>();

    GameObject& wall = scene.engine.create_object("Wall");
    wall.set_tag("Barrier");
    wall.transform().set_position({0.0f, 0.0f, 3.0f});
    wall.add_component<BoxCollider>(Vec3(4.0f, 4.0f, 0.5f));
    auto& wall_journal = wall.add_component<HookJournal>();

    // The nose ends at z = 1.25 and the wall begins at 2.75, so the 1.5 m gap closes in 0.75 s,
    // well within the run.
    body.set_velocity({0.0f, 0.0f, 2.0f});
    scene.run(2.0f);

    ASSERT_EQ(cart_journal.collisions_with("Barrier"), 1);
    // The cart has no collider of its own, so its entry must name the child collider that was hit.
    EXPECT_EQ(cart_journal.collisions.front().collision.this_collider, &nose_collider);
    EXPECT_EQ(nose_journal.collisions_with("Barrier"), 1);
    EXPECT_TRUE(tail_journal.collisions.empty());
    // The total is checked, not a tag count: the wall hears of one hit, although both the nose and
    // the cart are told on the other side.
    ASSERT_EQ(wall_journal.collisions.size(), 1u);
    // The other object is the one that carries the collider, "Nose", while other_body is the body
    // on its parent.
    EXPECT_EQ(wall_journal.collisions.front().other_name, "Nose");
    EXPECT_EQ(wall_journal.collisions.front().collision.other_body, &body);
    EXPECT_EQ(wall_journal.collisions.front().collision.other_collider, &nose_collider);
}

TEST(ContactHooks, ABodyComingToRestTouchesTheGroundOnce) {
    PhysicsScene scene;
    auto& ground_journal = scene.add_ground().add_component<HookJournal>();
    GameObject& crate = scene.engine.create_object("Crate");
    crate.set_tag("Crate");
    crate.transform().set_position({0.0f, 1.0f, 0.0f});
    crate.transform().set_euler_angles({0.0f, 20.0f, 0.0f});
    crate.add_component<RigidBody>(20.0f);
    crate.add_component<BoxCollider>(Vec3(0.6f));
    auto& crate_journal = crate.add_component<HookJournal>();
    // The fall takes well under a second; the rest of the run would reveal a contact reported
    // again while settling or asleep.
    scene.run(6.0f);  // lands, settles, falls asleep
    EXPECT_EQ(crate_journal.collisions_with("Ground"), 1);
    EXPECT_EQ(ground_journal.collisions_with("Crate"), 1);
}

TEST(ContactHooks, AHookMayDestroyWhatItWasToldAboutOrFail) {
    PhysicsScene scene;
    GameObject& zone = scene.engine.create_object("Shredder");
    zone.transform().set_position({0.0f, 0.0f, 0.0f});
    zone.add_component<BoxCollider>(Vec3(4.0f, 1.0f, 4.0f)).set_trigger(true);
    auto& zone_journal = zone.add_component<HookJournal>();
    // Destroys the crate from inside the hook, while the crate's own hook for the same entry is
    // still to come.
    zone_journal.on_trigger = [&](Collider& other) {
        scene.engine.destroy_immediate(other.game_object());
    };
    GameObject& crate = scene.engine.create_object("Crate");
    crate.transform().set_position({0.0f, 2.0f, 0.0f});
    crate.add_component<RigidBody>(10.0f);
    crate.add_component<BoxCollider>(Vec3(0.5f));
    // The count is shared because the crate's journal goes away with the crate; the test's own
    // pointer keeps the number readable afterwards.
    auto crate_heard = std::make_shared<int>(0);
    crate.add_component<HookJournal>().on_trigger = [crate_heard](Collider&) { ++*crate_heard; };

    GameObject& faulty = scene.engine.create_object("Faulty");
    // Ten metres to the side, so the two pairs cannot meet and each outcome belongs to its own
    // zone.
    faulty.transform().set_position({10.0f, 0.0f, 0.0f});
    faulty.add_component<BoxCollider>(Vec3(4.0f, 1.0f, 4.0f)).set_trigger(true);
    faulty.add_component<HookJournal>().on_trigger = [](Collider&) {
        // The exception must not escape scene.run(); it should end up as the log message checked
        // below.
        throw std::runtime_error("broken on purpose");
    };
    GameObject& ball = scene.engine.create_object("Ball");
    ball.transform().set_position({10.0f, 2.0f, 0.0f});
    ball.add_component<RigidBody>(1.0f);
    ball.add_component<SphereCollider>(0.3f);
    auto& ball_journal = ball.add_component<HookJournal>();

    // Empties the log first, so the message found below can only come from this run.
    Log::get().clear();
    scene.run(2.0f);
    EXPECT_EQ(zone_journal.triggers.size(), 1u);
    EXPECT_EQ(*crate_heard, 0) << "the crate was gone before its turn";
    EXPECT_EQ(scene.engine.find("Crate"), nullptr);
    // The message names the component, the hook and the object, which is enough to find the
    // failing hook.
    EXPECT_TRUE(Log::get().contains("Error in HookJournal.on_trigger_enter on 'Faulty'"));
    EXPECT_EQ(ball_journal.triggers.size(), 1u) << "one failing hook does not stop the others";
}

}  // namespace
}  // namespace kb::test
