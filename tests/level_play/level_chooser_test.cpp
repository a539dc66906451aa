// The in-scene level chooser, the level restorer and the lock icons on a bare scene: the
// "level_start" event carries the previous choice, the choice lands a second later even
// though the panel closed at once, a choice made after the restoring stopped still shows its
// layout, the restorer's list is numbered from 1, and the lock check follows "Lock29".
#include <gtest/gtest.h>

#include "engine/analytics/analytics.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "level_play/levels_lock_code.h"
#include "level_play/restart_code.h"
#include "level_play/select_level.h"

namespace kb {
namespace {

// Drives the chooser, the restorer and the lock check in fixed steps of 1/60 s on empty objects.
// They meet through the in-memory store: a level button reports an event at once and writes
// "CLevel" about a second later, and the restorer reads that key and switches the layouts and the
// car. The lock icons follow their own keys in the same store. The tests therefore write keys or
// press buttons, run frames, and only then look at active flags and stored values. How many frames
// run matters, because the restorer and the lock check both stop working after a time.
constexpr float kFrame = 1.0f / 60.0f;

// Builds one chooser and one restorer that share the car, the camera and the store. The pointers
// are set in SetUp, so a derived fixture must run this SetUp before using them.
struct Chooser : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        car = &engine.create_object("Car");
        camera = &engine.create_object("Camera");
        panel = &engine.create_object("Pannel");
        loading = &engine.create_object("LoadingPannel");
        // Off at the start, so finding one of them on later shows that the code under test
        // switched it.
        for (GameObject* o : {car, camera, loading}) {
            o->set_active(false);
        }
        auto& r = engine.create_object("RestartCode").add_component<RestartCode>();
        r.PlayerCar = car->ref();
        r.MainCam = camera->ref();
        // Sixteen entries, 0 to 15, so that a level's number is also its index; no level uses
        // entry 0.
        for (int k = 0; k <= 15; ++k) {
            layouts.push_back(&engine.create_object("Layout" + std::to_string(k)));
            r.Levels.push_back(layouts.back()->ref());
        }
        restorer = &r;
        // The chooser's own object stays active; its panel is a separate object.
        auto& s = engine.create_object("SelectLevel").add_component<SelectLevel>();
        s.Click = make_clip("click", 0.1f);
        s.PlayerCar = car->ref();
        s.MainCamera = camera->ref();
        s.Pannel = panel->ref();
        s.LoadingPannel = loading->ref();
        s.restorer = ref_to(r);
        chooser = &s;
    }
    void run(float seconds) {
        // Adding a half rounds to the nearest frame: 1.05 s is 63 frames. Plain truncation could
        // lose one when the product falls just under a whole number.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            engine.step(kFrame);
        }
    }
    // Gives the indices of the layouts whose own flag is on, in rising order, so one comparison
    // proves both that the right one shows and that the others do not.
    std::vector<int> shown() const {
        std::vector<int> out;
        for (std::size_t k = 0; k < layouts.size(); ++k) {
            if (layouts[k]->active_self()) {
                out.push_back(static_cast<int>(k));
            }
        }
        return out;
    }
    const std::vector<AnalyticsEvent>& events() { return engine.system<Analytics>()->events(); }

    Engine engine;
    GameObject *car, *camera, *panel, *loading;
    std::vector<GameObject*> layouts;
    RestartCode* restorer;
    SelectLevel* chooser;
};

TEST_F(Chooser, ALevelButtonReportsThePreviousChoiceAndStoresItsOwnASecondLater) {
    engine.step(kFrame);
    chooser->call("Level3");
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].name, "level_start");
    EXPECT_EQ(events()[0].params, (std::map<std::string, std::int32_t>{{"level_index", 0}}));
    EXPECT_EQ(engine.store().read("Restart1"), 0);
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(loading->active_self());
    EXPECT_EQ(engine.store().read("CLevel"), 0);
    run(1.05f);
    EXPECT_EQ(engine.store().read("CLevel"), 3);
    EXPECT_TRUE(car->active_self());
    EXPECT_TRUE(camera->active_self());
    EXPECT_FALSE(loading->active_self()) << "the overlay closes though the panel is shut";
    // Long after the first restoring stopped, the chosen layout is shown.
    EXPECT_EQ(shown(), std::vector<int>{3});
    chooser->call("Level7");
    EXPECT_EQ(events().back().params.at("level_index"), 3);
    run(1.05f);
    EXPECT_EQ(shown(), std::vector<int>{7});
    EXPECT_EQ(MainMenu::CurrentLevel, 0) << "the chooser never touches the menu's level";
}

TEST_F(Chooser, ClicksOnlyWhileSoundIsZeroAndBackWritesItsThreeKeys) {
    engine.step(kFrame);
    AudioSystem& audio = *engine.system<AudioSystem>();
    // Each round presses two buttons, hence two clicks at 0. Testing -1 beside 1 shows that the
    // value must be exactly 0, not merely below 1.
    for (int sound : {0, 1, -1}) {
        engine.store().write("Sound", sound);
        audio.clear_record();
        chooser->call("Back");
        chooser->call("Level2");
        EXPECT_EQ(audio.play_count("click"), sound == 0 ? 2 : 0) << "Sound " << sound;
    }
    // Stored first so that the 0 read below must come from Back. No frame runs after the Level2
    // presses, so their delayed write cannot land in between.
    engine.store().write("CLevel", 9);
    panel->set_active(true);
    chooser->call("Back");
    EXPECT_EQ(engine.store().read("CLevel"), 0);
    EXPECT_EQ(engine.store().read("Main"), 1);
    EXPECT_EQ(engine.store().read("Levels"), 0);
    EXPECT_TRUE(panel->active_self()) << "Back closes nothing";
}

TEST_F(Chooser, TheRestorerShowsTheStoredLevelForTwoSeconds) {
    struct Case {
        int stored;
        std::vector<int> shown;
        bool car_on;
    };
    // Levels 1 to 15 select a layout and bring the car on; 0 and 16 leave everything as the loop
    // set it, all layouts on and the car off.
    const Case cases[] = {
        {5, {5}, true},
        {15, {15}, true},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, false},
        {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, false},
    };
    for (const Case& c : cases) {
        // Each case as a fresh start of the restorer.
        engine.store().write("CLevel", c.stored);
        // Drops a stop still scheduled from before, which could otherwise cut this case's two
        // seconds short.
        restorer->cancel_invoke();
        restorer->Check_Level = true;
        for (GameObject* o : layouts) {
            o->set_active(true);
        }
        car->set_active(false);
        run(0.5f);
        EXPECT_EQ(shown(), c.shown) << "CLevel " << c.stored;
        EXPECT_EQ(car->active_self(), c.car_on);
        run(2.0f);
        EXPECT_FALSE(restorer->Check_Level) << "restoring stops 2 s after it began";
        // No case stores level 3, so a restorer still at work on 5 or 15 would switch this layout
        // off again within the six frames.
        layouts[3]->set_active(true);
        run(0.1f);
        EXPECT_TRUE(layouts[3]->active_self()) << "and then leaves the layouts alone";
    }
}

// Level 12 counts as a level although the list ends at 9: no entry matches, so the listed ones all
// go off. Level 16 in the test above is out of range instead, and changes nothing.
TEST_F(Chooser, ARestorerListShorterThanTheLevelHidesEveryEntry) {
    restorer->Levels.resize(10);
    engine.store().write("CLevel", 12);
    run(0.1f);
    for (int k = 0; k < 10; ++k) {
        EXPECT_FALSE(layouts[static_cast<std::size_t>(k)]->active_self()) << k;
    }
    EXPECT_TRUE(layouts[12]->active_self()) << "not in the list";
}

struct Locks : Chooser {
    void SetUp() override {
        Chooser::SetUp();
        locks = &engine.create_object("Locks").add_component<LevelsLockCode>();
        // The icons begin at 2, as level 1 has no lock.
        for (int n = 2; n <= 50; ++n) {
            locks->Lock(n) = engine.create_object("Lock" + std::to_string(n)).ref();
        }
    }
    bool icon(int n) { return locks->Lock(n)->active_self(); }
    LevelsLockCode* locks;
};

// An icon past 29 needs two keys at 1, its own and "Lock29". Icon 35 has its own from the start
// and waits; 36 never gets one and stays even after "Lock29" is set. Icon 7 needs only its own.
TEST_F(Locks, LevelsPastTwentyNineWaitForItsKeyAndTheCheckStopsASecondAfter) {
    engine.store().write("Lock35", 1);
    run(0.5f);
    EXPECT_TRUE(icon(35)) << "\"Lock29\" is not 1";
    EXPECT_TRUE(locks->checkLevels);
    engine.store().write("Lock7", 1);
    engine.step(kFrame);
    EXPECT_FALSE(icon(7)) << "a key that becomes 1 later hides its icon at the next frame";
    run(3.0f);
    EXPECT_TRUE(locks->checkLevels) << "the checking goes on while \"Lock29\" is not 1";
    engine.store().write("Lock29", 1);
    engine.step(kFrame);
    EXPECT_FALSE(icon(29));
    EXPECT_FALSE(icon(35));
    EXPECT_TRUE(icon(36));
    // 66 frames, just over the second that the checking lasts once "Lock29" is 1.
    run(1.1f);
    EXPECT_FALSE(locks->checkLevels);
    engine.store().write("Lock8", 1);
    run(0.2f);
    EXPECT_TRUE(icon(8)) << "once stopped, nothing more is hidden";
}

}  // namespace
}  // namespace kb
