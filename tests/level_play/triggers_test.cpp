// The finish zone, the hazard sensor and the small layout helpers, on a real physics world:
// a car on flat ground, a finish zone ahead and a barrier behind.
#include <gtest/gtest.h>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "level_play/check_last.h"
#include "level_play/check_obstacles.h"
#include "level_play/game_manager.h"
#include "level_play/level_complete.h"
#include "level_play/player_position.h"
#include "level_play/player_pref1.h"

namespace kb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct TriggerFixture : ::testing::Test {
    void SetUp() override {
        MainMenu::CurrentLevel = 1;
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        GameObject& ground = engine.create_object("Ground");
        auto& floor = ground.add_component<BoxCollider>(Vec3(200, 1, 200));
        floor.set_center({0, -0.5f, 0});

        GameObject& gm_object = engine.create_object("GameManager");
        manager = &gm_object.add_component<GameManager>();
        manager->crash = ref_to(engine.create_object("crash", &gm_object)
                                    .add_component<AudioSource>(make_clip("crash", 0.5f)));
        for (const char* name : {"CompletePanel", "FailedPanel"}) {
            engine.create_object(name).set_active(false);
        }
        manager->CompletePanel = engine.find_any("CompletePanel")->ref();
        manager->FailedPanel = engine.find_any("FailedPanel")->ref();

        car = build_test_car(engine, CarSettings{});
        car.root->add_component<CheckObstacles>();

        GameObject& cam = engine.create_object("FinishCamera");
        cam.set_active(false);
        finish = &engine.create_object("Finish");
        finish->transform().set_position({0, 0, 12});
        auto& zone = finish->add_component<BoxCollider>(Vec3(3, 2, 5));
        zone.set_center({0, 1, 0});
        zone.set_trigger(true);
        finish->add_component<LevelComplete>().endCam = cam.ref();

        GameObject& wall = engine.create_object("Wall");
        wall.transform().set_position({0, 0, -6});
        wall.add_component<BoxCollider>(Vec3(8, 1.2f, 0.3f)).set_center({0, 0.6f, 0});
        wall.set_tag("Barrier");
        engine.run_frames(30);  // the car settles on its wheels
    }

    bool active(const char* name) { return engine.find(name) != nullptr; }
    RigidBody& body() { return *car.body; }

    Engine engine;
    GameManager* manager = nullptr;
    TestCar car;
    GameObject* finish = nullptr;
};

TEST_F(TriggerFixture, TheFinishHoldsTheCarFourSecondsThenPaysOnce) {
    body().set_velocity({0, 0, 6});
    int frames = 0;
    while (!active("FinishCamera") && frames++ < 600) {
        engine.step(kFrame);
    }
    ASSERT_TRUE(active("FinishCamera")) << "the car never reached the finish";
    EXPECT_TRUE(body().is_kinematic());
    const Vec3 held = car.root->transform().position();
    // The same car touching the zone again (a second "Player" collider) must not pay twice.
    finish->get_component<LevelComplete>()->on_trigger_enter(
        *car.root->get_component<BoxCollider>());
    engine.run_frames(239);
    EXPECT_FALSE(active("CompletePanel"));
    EXPECT_EQ(car.root->transform().position(), held) << "a frozen car stays exactly where it is";
    engine.run_frames(2);
    EXPECT_TRUE(active("CompletePanel"));
    EXPECT_FALSE(active("FinishCamera"));
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_EQ(engine.store().read("cash"), 500);
    engine.run_frames(300);
    EXPECT_EQ(engine.store().read("cash"), 500);
}

TEST_F(TriggerFixture, OnlyAPlayerTaggedColliderFinishes) {
    car.root->set_tag("Untagged");
    body().set_velocity({0, 0, 6});
    engine.run_frames(300);
    EXPECT_FALSE(active("FinishCamera"));
    EXPECT_FALSE(body().is_kinematic());
}

TEST_F(TriggerFixture, ABarrierContactSoundsAtOnceAndFailsTwoSecondsLater) {
    body().set_velocity({0, 0, -5});
    int frames = 0;
    auto* audio = engine.system<AudioSystem>();
    while (!audio->played("crash") && frames++ < 300) {
        engine.step(kFrame);
    }
    ASSERT_TRUE(audio->played("crash")) << "the car never touched the barrier";
    EXPECT_TRUE(body().is_kinematic());
    engine.run_frames(115);
    EXPECT_FALSE(active("FailedPanel"));
    engine.run_frames(10);
    EXPECT_TRUE(active("FailedPanel"));
    EXPECT_EQ(engine.store().read("Ads"), 1);
    EXPECT_TRUE(body().is_kinematic()) << "the car stays held after a failure";
}

TEST_F(TriggerFixture, TouchingSomethingThatIsNotABarrierNeverFails) {
    engine.find("Wall")->set_tag("Untagged");
    body().set_velocity({0, 0, -5});
    engine.run_frames(300);
    EXPECT_FALSE(engine.system<AudioSystem>()->played("crash"));
    EXPECT_FALSE(active("FailedPanel"));
}

TEST_F(TriggerFixture, PrefZonesWriteOnEveryEntryAndLayoutHelpersRunAtStart) {
    GameObject& zone = engine.create_object("PrefZone");
    auto& pref = zone.add_component<PlayerPref1>();
    pref.Key = "Lock5";
    Collider& car_collider = *car.root->get_component<BoxCollider>();
    pref.on_trigger_enter(car_collider);
    EXPECT_EQ(engine.store().read("Lock5"), 1);
    engine.store().write("Lock5", 7);
    pref.on_trigger_enter(car_collider);
    EXPECT_EQ(engine.store().read("Lock5"), 1);

    GameObject& layout = engine.create_object("Level9");
    layout.set_active(false);
    GameObject& hide = engine.create_object("N1", &layout);
    GameObject& show = engine.create_object("N15", &layout);
    show.set_active(false);
    auto& last = engine.create_object("CheckLast", &layout).add_component<CheckLast>();
    last.N1 = hide.ref();
    last.N15 = show.ref();
    auto& start = engine.create_object("Start", &layout).add_component<PlayerPosition>();
    start.Player = car.root->ref();
    car.root->transform().set_euler_angles({0, 45, 0});
    layout.set_active(true);
    engine.run_frames(1);
    EXPECT_FALSE(hide.active_self());
    EXPECT_TRUE(show.active_self());
    EXPECT_NEAR(glm::length(car.root->transform().position()), 0.0f, 0.05f);
    EXPECT_NEAR(car.root->transform().euler_angles().y, 0.0f, 0.5f);
}

}  // namespace
}  // namespace kb
