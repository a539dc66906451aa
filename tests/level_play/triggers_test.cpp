// The finish bay's judge, the hazard sensor and the small layout helpers, on a real physics
// world: a car on flat ground, a bay ahead closed by a wall and a barrier behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "front_end/main_menu.h"
#include "level_play/check_barrier.h"
#include "level_play/check_last.h"
#include "level_play/check_obstacles.h"
#include "level_play/game_manager.h"
#include "level_play/instant_replay.h"
#include "level_play/level_complete.h"
#include "level_play/player_position.h"
#include "level_play/player_pref1.h"
#include "level_play/pose_recorder.h"
#include "level_play/replay_camera.h"
#include "store/failing_vfs.h"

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
        car.root->add_component<PoseRecorder>();
        InstantReplay& replay = car.root->add_component<InstantReplay>();
        GameObject& replay_camera = engine.create_object("ReplayCamera");
        replay_camera.add_component<Camera>();
        replay_camera.add_component<ReplayCamera>();
        replay_camera.set_active(false);
        replay.replayCamera = replay_camera.ref();
        GameObject& banner = engine.create_object("ReplayBanner");
        banner.set_active(false);
        replay.banner = banner.ref();

        GameObject& cam = engine.create_object("FinishCamera");
        cam.set_active(false);
        // A bay 3 m across and 6 m long, centred 12 m ahead, its far line closed by a wall.
        finish = &engine.create_object("Finish");
        finish->transform().set_position({0, 0, 12});
        auto& judge = finish->add_component<LevelComplete>();
        judge.endCam = cam.ref();
        judge.bay_size = {3.0f, 6.0f};
        GameObject& far_wall = engine.create_object("FarWall");
        far_wall.transform().set_position({0, 0, 15.3f});
        far_wall.add_component<BoxCollider>(Vec3(3.5f, 1.0f, 0.3f)).set_center({0, 0.5f, 0});
        far_wall.set_tag("Barrier");

        GameObject& wall = engine.create_object("Wall");
        wall.transform().set_position({0, 0, -6});
        wall.add_component<BoxCollider>(Vec3(8, 1.2f, 0.3f)).set_center({0, 0.6f, 0});
        wall.set_tag("Barrier");
        engine.run_frames(30);  // the car settles on its wheels
    }

    bool active(const char* name) { return engine.find(name) != nullptr; }
    InstantReplay& replay() { return *car.root->get_component<InstantReplay>(); }
    // Backs the car into the wall behind it and runs frames up to the contact.
    void back_into_the_wall() {
        body().set_velocity({0, 0, -5});
        int frames = 0;
        while (!engine.system<AudioSystem>()->played("crash") && frames++ < 300) {
            engine.step(kFrame);
        }
        ASSERT_TRUE(engine.system<AudioSystem>()->played("crash")) << "no contact";
    }
    // Puts the car at rest at (x, z) facing +z and lets it settle on its wheels.
    void park_at(float x, float z) {
        car.root->transform().set_position({x, car.root->transform().position().y, z});
        body().set_velocity({0, 0, 0});
        body().set_angular_velocity({0, 0, 0});
    }
    LevelComplete& judge() { return *finish->get_component<LevelComplete>(); }
    RigidBody& body() { return *car.body; }

    Engine engine;
    GameManager* manager = nullptr;
    TestCar car;
    GameObject* finish = nullptr;
};

TEST_F(TriggerFixture, ACarParkedInTheBayIsHeldFourSecondsThenPaysOnce) {
    park_at(0.0f, 12.0f);
    // 0.6 s of game time (30 physics steps) parked; the car settles first, so allow a little.
    int frames = 0;
    while (!active("FinishCamera") && frames++ < 120) {
        engine.step(kFrame);
    }
    ASSERT_TRUE(active("FinishCamera")) << "a car stopped in the bay never counted as parked";
    EXPECT_GE(frames, 36) << "the hold is 0.6 s of game time";
    EXPECT_TRUE(body().is_kinematic());
    EXPECT_TRUE(judge().result().parked);
    EXPECT_NEAR(judge().result().across, 0.0f, 0.05f);
    const Vec3 held = car.root->transform().position();
    engine.run_frames(238);
    EXPECT_FALSE(active("CompletePanel"));
    EXPECT_EQ(car.root->transform().position(), held) << "a frozen car stays exactly where it is";
    EXPECT_EQ(engine.store().read("cash"), 0) << "paid before the level is completed";
    engine.run_frames(4);
    EXPECT_TRUE(active("CompletePanel"));
    EXPECT_FALSE(active("FinishCamera"));
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_EQ(engine.store().read("cash"), 500);
    // Still parked after the release: the finish counts once per visit.
    engine.run_frames(300);
    EXPECT_EQ(engine.store().read("cash"), 500);
}

// On a disk whose syncs are held, nothing is paid while the finish camera runs; when the 4 s
// are up the level is completed and paid, and the car stays held under the finish camera
// while the panel waits, frames running, until the save is on disk. A disk slower than the store's
// busy limit gets the panel with the save notice.
TEST_F(TriggerFixture, TheCompletionPanelWaitsForTheFinishToBeOnDisk) {
    test::FailingVfs vfs;
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerbside-finish-" + std::to_string(random()) + std::to_string(random()));
    const auto file = dir / "progress.sqlite";
    // Even when a check fails: the writer is let go and the store closed before the layer.
    struct Cleanup {
        test::FailingVfs& vfs;
        Engine& engine;
        std::filesystem::path dir;
        ~Cleanup() {
            vfs.hold_syncs(false);
            engine.set_store(nullptr);
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{vfs, engine, dir};
    {
        std::shared_ptr<Store> store = Store::open(file, test::FailingVfs::kName);
        store->set_keep_failed_writes(true);
        store->start_writer();
        store->set_commit_wait_ms(Store::kFrameCommitWaitMs);
        engine.set_store(store);
    }
    // Runs frames (each with a moment of real time for the disk) until `done` or `limit`
    // frames; returns the frames run.
    const auto run_until = [&](auto done, int limit) {
        int frames = 0;
        while (!done() && frames < limit) {
            engine.step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++frames;
        }
        return frames;
    };

    vfs.hold_syncs(true);
    park_at(0.0f, 12.0f);
    run_until([&] { return active("FinishCamera"); }, 120);
    ASSERT_TRUE(active("FinishCamera"));
    run_until([] { return false; }, 230);  // most of the finish camera's 4 s, the disk awake
    EXPECT_EQ(engine.store().read("cash"), 0) << "paid before the level is completed";
    EXPECT_EQ(vfs.held_syncs(), 0) << "a write went to the disk during the finish camera";
    engine.run_frames(12);  // the rest of the 4 s: the level is completed and paid
    EXPECT_EQ(engine.store().read("cash"), 500);
    const long before = engine.time().frame_count();
    run_until([&] { return vfs.held_syncs() > 0; }, 100);
    engine.run_frames(30);
    ASSERT_GT(vfs.held_syncs(), 0) << "the save never reached the disk's sync";
    EXPECT_GE(engine.time().frame_count() - before, 30) << "frames run while the save waits";
    EXPECT_FALSE(active("CompletePanel")) << "the reward is shown before it is on disk";
    EXPECT_TRUE(active("FinishCamera"));
    EXPECT_TRUE(body().is_kinematic()) << "the car is held until the panel opens";

    vfs.hold_syncs(false);
    run_until([&] { return active("CompletePanel"); }, 1000);
    ASSERT_TRUE(active("CompletePanel"));
    EXPECT_FALSE(active("FinishCamera"));
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_EQ(Store::open(file)->read("cash"), 500) << "the shown reward is on disk";
    EXPECT_EQ(engine.find_any("SaveNoticeText"), nullptr);

    // A disk that takes longer than the busy limit: the panel comes with the save notice,
    // which goes once the save lands.
    engine.store().set_busy_timeout_ms(100);
    engine.find("CompletePanel")->set_active(false);
    vfs.hold_syncs(true);
    manager->LevelCompleted();  // a second finish of the level, called as a script would
    EXPECT_EQ(engine.store().read("cash"), 1000);
    EXPECT_FALSE(active("CompletePanel"));
    run_until([&] { return active("CompletePanel"); }, 3000);
    ASSERT_TRUE(active("CompletePanel"));
    ASSERT_NE(engine.find_any("SaveNoticeText"), nullptr);
    EXPECT_EQ(engine.find_any("SaveNoticeText")->get_component<Text>()->text(),
              "Progress could not be saved: the disk is too slow. The game keeps trying and "
              "saves it as soon as it can.");
    EXPECT_TRUE(engine.store().has_pending());
    vfs.hold_syncs(false);
    EXPECT_TRUE(engine.store().flush(10000));
    EXPECT_FALSE(engine.store().has_pending());
    EXPECT_EQ(Store::open(file)->read("cash"), 1000);
}

TEST_F(TriggerFixture, DrivingThroughTheBayAtSpeedNeverFinishes) {
    // Through the bay and on: the far wall is moved out of the way.
    engine.find("FarWall")->set_active(false);
    body().set_velocity({0, 0, 8});
    engine.run_frames(240);
    EXPECT_FALSE(active("FinishCamera"));
    EXPECT_FALSE(judge().result().parked);
}

TEST_F(TriggerFixture, OnlyTheCarFoundAtStartIsJudged) {
    // Another car of the scene stands in the bay; the player's car stays outside.
    TestCar other = build_test_car(engine, CarSettings{});
    other.root->transform().set_position({0, 0.5f, 12});
    engine.run_frames(120);
    EXPECT_FALSE(active("FinishCamera"));
}

TEST_F(TriggerFixture, APauseStopsTheHold) {
    park_at(0.0f, 12.0f);
    engine.run_frames(12);  // settled, part of the way into the hold
    engine.time().set_time_scale(0.0f);
    engine.run_frames(120);
    EXPECT_FALSE(active("FinishCamera")) << "the hold ran on while paused";
    engine.time().set_time_scale(1.0f);
    engine.run_frames(60);
    EXPECT_TRUE(active("FinishCamera"));
}

TEST_F(TriggerFixture, TouchingTheFarBarrierFromInsideTheBayFails) {
    park_at(0.0f, 12.0f);
    body().set_velocity({0, 0, 3});  // rolls on into the far wall
    engine.run_frames(200);
    EXPECT_TRUE(engine.system<AudioSystem>()->played("crash"));
    EXPECT_TRUE(active("FailedPanel"));
    EXPECT_FALSE(active("FinishCamera")) << "a car held by a crash must not count as parked";
    EXPECT_FALSE(judge().result().parked);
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

TEST_F(TriggerFixture, TheFailureNamesTheFirstBarrierTouched) {
    engine.find("Wall")->add_component<CheckBarrier>().what = "a barrel";
    body().set_velocity({0, 0, -5});
    engine.run_frames(150);
    EXPECT_EQ(manager->touched, "a barrel");
    engine.run_frames(150);  // the replay and the failure are over
    // A second barrier touched later does not change the name.
    CheckObstacles& sensor = *car.root->get_component<CheckObstacles>();
    GameObject& cone = engine.create_object("Cone");
    cone.set_tag("Barrier");
    cone.add_component<CheckBarrier>().what = "a cone";
    Collision second;
    second.other_object = &cone;
    sensor.on_collision_enter(second);
    EXPECT_EQ(manager->touched, "a barrel");
    // A barrier that names nothing is "something".
    manager->touched.clear();
    GameObject& bare = engine.create_object("Bare");
    bare.set_tag("Barrier");
    second.other_object = &bare;
    sensor.on_collision_enter(second);
    EXPECT_EQ(manager->touched, "something");
}

TEST_F(TriggerFixture, TheCrashReplaysTheRecordedPosesInOrderAtNormalSpeedThenFailsOnce) {
    back_into_the_wall();
    ASSERT_TRUE(replay().playing());
    const Vec3 contact = replay().end_pose().position;
    EXPECT_TRUE(active("ReplayCamera")) << "the replay camera takes the view";
    EXPECT_TRUE(active("ReplayBanner"));
    const std::vector<CarPose> poses = replay().poses();
    // Up to 2 s of physics steps: here the whole drive since the car was placed.
    ASSERT_GE(poses.size(), 50u);
    ASSERT_LE(poses.size(), 100u);
    // Recorded oldest first: the car backed up, so z falls along the take.
    for (std::size_t i = 1; i < poses.size(); ++i) {
        EXPECT_LE(poses[i].position.z, poses[i - 1].position.z + 1e-4f) << i;
    }
    EXPECT_GT(poses.front().position.z, contact.z + 3.0f) << "it starts back along the approach";
    // Played in order, each frame showing the recorded pose of its moment at 1x.
    const int last_pose = static_cast<int>(poses.size()) - 1;
    int last = replay().shown();
    float seconds = 0.0f;
    while (replay().shown() < last_pose) {
        engine.step(kFrame);
        seconds += kFrame;
        ASSERT_TRUE(replay().playing()) << "ended before its last pose";
        const int shown = replay().shown();
        EXPECT_GE(shown, last);
        EXPECT_NEAR(shown, seconds / 0.02f, 1.5f) << "normal speed";
        EXPECT_LT(glm::length(car.root->transform().position() - poses[shown].position), 1e-4f);
        last = shown;
        ASSERT_LT(seconds, 3.0f) << "the replay never ended";
    }
    EXPECT_NEAR(seconds, 0.02f * static_cast<float>(last_pose), 0.05f);
    // Then it stays on the contact, the driving screen still away, until the failure panel
    // opens at 2 s.
    while (!active("FailedPanel")) {
        EXPECT_TRUE(active("ReplayCamera")) << "at " << seconds << " s";
        EXPECT_TRUE(active("ReplayBanner"));
        // (the last recorded pose is the step before the contact, a centimetre short)
        EXPECT_LT(glm::length(car.root->transform().position() - contact), 0.02f)
            << "it stays where the car touched";
        engine.step(kFrame);
        seconds += kFrame;
        ASSERT_LT(seconds, 2.2f) << "no failure panel";
    }
    EXPECT_GT(seconds, 1.9f) << "the failure keeps its 2 s";
    EXPECT_FALSE(replay().playing());
    EXPECT_FALSE(active("ReplayCamera"));
    EXPECT_FALSE(active("ReplayBanner"));
    EXPECT_LT(glm::length(car.root->transform().position() - contact), 1e-4f);
    EXPECT_TRUE(body().is_kinematic());
    // Put back into the wall, the car touches it again: that is no second failure.
    engine.run_frames(200);
    EXPECT_EQ(engine.store().read("Ads"), 1);
}

TEST_F(TriggerFixture, AShortTakeStaysOnTheContactUntilTheFailurePanel) {
    // A contact half a second into the level: the take is far shorter than the 2 s before
    // the failure, and the replay still keeps the screen up to the panel.
    Collision contact;
    contact.other_object = engine.find("Wall");
    car.root->get_component<CheckObstacles>()->on_collision_enter(contact);
    ASSERT_TRUE(replay().playing());
    ASSERT_LT(replay().poses().size(), 50u);
    float seconds = 0.0f;
    while (!active("FailedPanel")) {
        ASSERT_TRUE(active("ReplayCamera")) << "at " << seconds << " s";
        engine.step(kFrame);
        seconds += kFrame;
        ASSERT_LT(seconds, 2.2f) << "no failure panel";
    }
    EXPECT_FALSE(active("ReplayCamera"));
}

TEST_F(TriggerFixture, TheTouchedObjectBlinksWholeDuringTheReplayAndLooksItsOwnAfterIt) {
    GameObject& wall = *engine.find("Wall");
    const Material own = Material::colored({0.5f, 0.5f, 0.5f, 1.0f});
    const Material stripes = Material::colored({0.9f, 0.1f, 0.1f, 1.0f});
    auto& look = wall.add_component<MeshRenderer>();
    look.material = own;
    GameObject& stripe = engine.create_object("Stripe", &wall);
    auto& stripe_look = stripe.add_component<MeshRenderer>();
    stripe_look.material = stripes;
    // At the contact itself the object still looks its own, for whatever else takes its look
    // then (the hit's own blink keeps it to show between its flashes).
    Collision contact;
    contact.other_object = &wall;
    car.root->get_component<CheckObstacles>()->on_collision_enter(contact);
    ASSERT_TRUE(replay().playing());
    EXPECT_EQ(look.material.color, own.color);
    EXPECT_EQ(stripe_look.material.color, stripes.color);
    const InstantReplay& r = replay();
    int lit = 0;
    int plain = 0;
    int changes = 0;
    bool was_lit = r.lit();
    while (r.playing()) {
        // Another blink of the same object (the hit's own) writes in between: the replay's
        // look wins each frame.
        look.material = own;
        engine.step(kFrame);
        if (!r.playing()) {
            break;
        }
        EXPECT_TRUE(look.enabled() && stripe_look.enabled()) << "never hidden";
        const bool now = look.material.color == r.warning.color;
        EXPECT_EQ(now, stripe_look.material.color == r.warning.color) << "the whole object";
        EXPECT_EQ(now, r.lit());
        if (!now) {
            EXPECT_EQ(look.material.color, own.color);
            EXPECT_EQ(stripe_look.material.color, stripes.color);
        }
        (now ? lit : plain) += 1;
        changes += now != was_lit ? 1 : 0;
        was_lit = now;
    }
    EXPECT_GT(lit, 25);
    EXPECT_GT(plain, 25);
    EXPECT_GE(changes, 5) << "it blinks, it does not just change once";
    EXPECT_EQ(look.material.color, own.color);
    EXPECT_EQ(stripe_look.material.color, stripes.color);
}

TEST_F(TriggerFixture, TheDrivingScreenMakesWayForTheReplayAndComesBackAsItWas) {
    // The driving screen with its controls laid out for one scheme: the arrows shown, the
    // wheel hidden; and a read-out that was already hidden before the replay.
    GameObject& controls = engine.create_object("DrivingControls");
    engine.create_object("Left", &controls);
    engine.create_object("steeringWheel", &controls).set_active(false);
    GameObject& pause = engine.create_object("Pause");
    GameObject& hint = engine.create_object("Hint");
    hint.set_active(false);
    replay().drivingScreen = {controls.ref(), pause.ref(), hint.ref()};
    back_into_the_wall();
    ASSERT_TRUE(replay().playing());
    for (const char* name : {"DrivingControls", "Left", "Pause", "Hint"}) {
        EXPECT_FALSE(active(name)) << name << " covers the replay";
    }
    EXPECT_TRUE(active("ReplayBanner"));
    engine.run_frames(150);
    ASSERT_FALSE(replay().playing());
    EXPECT_TRUE(active("DrivingControls"));
    EXPECT_TRUE(active("Left"));
    EXPECT_TRUE(active("Pause"));
    EXPECT_FALSE(active("steeringWheel")) << "the scheme's layout is kept";
    EXPECT_FALSE(active("Hint")) << "what was hidden before stays hidden";
}

struct SkipCase {
    const char* name;
    void (*press)(Input&);
};

struct ReplaySkip : TriggerFixture, ::testing::WithParamInterface<SkipCase> {};

TEST_P(ReplaySkip, EndsTheReplayAtTheContactAndALaterContactDoesNotRestartIt) {
    back_into_the_wall();
    const Vec3 contact = replay().end_pose().position;
    engine.run_frames(5);
    ASSERT_TRUE(replay().playing());
    GetParam().press(*engine.system<Input>());
    engine.run_frames(1);
    EXPECT_FALSE(replay().playing());
    EXPECT_LT(glm::length(car.root->transform().position() - contact), 1e-4f);
    EXPECT_FALSE(active("ReplayCamera"));
    EXPECT_FALSE(active("FailedPanel")) << "the failure keeps its 2 s";
    // A second barrier touched does not start the replay again.
    GameObject& cone = engine.create_object("Cone");
    cone.set_tag("Barrier");
    Collision second;
    second.other_object = &cone;
    engine.run_frames(5);
    car.root->get_component<CheckObstacles>()->on_collision_enter(second);
    EXPECT_FALSE(replay().playing());
    engine.run_frames(130);
    EXPECT_TRUE(active("FailedPanel"));
}

INSTANTIATE_TEST_SUITE_P(
    TapsAndKeys, ReplaySkip,
    ::testing::Values(SkipCase{"key", [](Input& in) { in.push_key("space", true); }},
                      SkipCase{"tap",
                               [](Input& in) {
                                   in.push_touch_down(1, {640, 360});
                               }},
                      SkipCase{"pad",
                               [](Input& in) {
                                   in.push_pad_added(0);
                                   in.push_pad_button(0, "a", true);
                               }}),
    [](const ::testing::TestParamInfo<SkipCase>& p) { return std::string(p.param.name); });

TEST_F(TriggerFixture, TheCompletionPanelReplaysTheWayIntoTheBayThenComesBack) {
    // Drives into the bay and stops there.
    park_at(0.0f, 6.0f);
    body().set_velocity({0, 0, 3});
    for (int i = 0; i < 600 && !active("CompletePanel"); ++i) {
        if (car.root->transform().position().z > 11.5f) {
            body().set_velocity({0, 0, 0});
        }
        engine.step(kFrame);
    }
    ASSERT_TRUE(active("CompletePanel"));
    const Vec3 parked = car.root->transform().position();
    engine.run_frames(60);  // the panel open, the car let go and standing
    manager->WatchReplay();
    EXPECT_FALSE(active("CompletePanel")) << "the panel makes room for the replay";
    ASSERT_TRUE(replay().playing());
    EXPECT_LT(replay().poses().front().position.z, parked.z - 2.0f) << "the way in, not the wait";
    EXPECT_TRUE(body().is_kinematic()) << "held while it plays";
    EXPECT_EQ(engine.find("ReplayCamera")->get_component<ReplayCamera>()->subject.get(), finish);
    // Seen from behind the car as it drives in (it came along +z), not from beyond the bay.
    EXPECT_LT(engine.find("ReplayCamera")->transform().position().z,
              replay().poses().front().position.z);
    engine.run_frames(130);
    EXPECT_FALSE(replay().playing());
    EXPECT_TRUE(active("CompletePanel"));
    EXPECT_FALSE(body().is_kinematic()) << "standing free again, as before the replay";
    EXPECT_LT(glm::length(car.root->transform().position() - parked), 0.05f);
    EXPECT_EQ(engine.store().read("cash"), 500) << "a replay pays nothing";
}

TEST_F(TriggerFixture, TheDemonstrationWritesNothingAndTellsTheLevelManagerNothing) {
    struct Reset {
        ~Reset() { GameManager::demo = false; }
    } reset;
    GameManager::demo = true;
    // A lock zone entered.
    GameObject& zone = engine.create_object("PrefZone");
    auto& pref = zone.add_component<PlayerPref1>();
    pref.Key = "Lock5";
    pref.on_trigger_enter(*car.root->get_component<BoxCollider>());
    // Parked in the bay: held, the finish camera, released 4 s later; no payment.
    park_at(0.0f, 12.0f);
    engine.run_frames(60);
    EXPECT_TRUE(active("FinishCamera"));
    engine.run_frames(250);
    EXPECT_FALSE(active("FinishCamera"));
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_FALSE(active("CompletePanel"));
    // Then into the far wall: held, but no failure, no sound, no replay.
    body().set_velocity({0, 0, 3});
    engine.run_frames(300);
    EXPECT_TRUE(body().is_kinematic());
    EXPECT_FALSE(active("FailedPanel"));
    EXPECT_FALSE(engine.system<AudioSystem>()->played("crash"));
    EXPECT_FALSE(replay().playing());
    EXPECT_EQ(GameManager::failedRuns, 0);
    for (const char* key : {"cash", "Stars1", "BestMs1", "Ads", "Lock5", "LevelCompleted"}) {
        EXPECT_FALSE(engine.store().exists(key)) << key;
    }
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
