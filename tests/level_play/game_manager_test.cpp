// The level manager: level and vehicle set-up, the reward, the progress rules, the failure
// counter, the time scale after each button, and the scenes the buttons open.
#include <gtest/gtest.h>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "level_play/game_manager.h"
#include "store/failing_vfs.h"

#include <filesystem>
#include <random>

namespace kb {
namespace {

// A gameplay scene with the level manager's panels, layouts and vehicles but nothing to
// drive: enough to press its buttons.
void build_manager_scene(Engine& e) {
    e.create_object("AdsManager").add_component<AdsPelmarQuorin>();
    GameObject& root = e.create_object("GameManager");
    auto& gm = root.add_component<GameManager>();
    // The sounds hang under the manager's object, while the panels below hang under the canvas.
    // The manager reaches them through these references, so a field left unset here would leave a
    // button with nothing to act on.
    gm.audioo = ref_to(
        e.create_object("Click", &root).add_component<AudioSource>(make_clip("click", 0.1f)));
    gm.crash = ref_to(
        e.create_object("Crash", &root).add_component<AudioSource>(make_clip("crash", 0.5f)));
    gm.rateUsUrl = "https://store.example/kerbside";
    GameObject& canvas = make_canvas(e, "Canvas");
    GameObject& complete = make_panel(canvas, "CompletePanel");
    gm.rewardedText =
        ref_to(make_label(complete, "rewardedText", at({0.5f, 0.6f}, {0, 0}, {300, 60}), "0"));
    gm.totalscoretext =
        ref_to(make_label(complete, "totalscoretext", at({0.5f, 0.5f}, {0, 0}, {300, 60}), "0"));
    gm.CompletePanel = complete.ref();
    GameObject& failed = make_panel(canvas, "FailedPanel");
    gm.FailedPanel = failed.ref();
    GameObject& show_me = e.create_object("ShowMe", &failed);
    // The button is a child of FailedPanel and starts off, so active("ShowMe") is true only when
    // the panel is open and the button itself has been switched on.
    show_me.set_active(false);
    gm.showMeButton = show_me.ref();
    gm.PausePanel = make_panel(canvas, "PausePanel").ref();
    gm.RateUsPanel = make_panel(canvas, "RateUsPanel").ref();
    // The push order matters: Levels[k - 1] holds the object called Level k, so level 7 is entry
    // 6. The layouts start inactive, which means an active one was opened by the manager.
    for (int k = 1; k <= 50; ++k) {
        GameObject& layout = e.create_object("Level" + std::to_string(k));
        layout.set_active(false);
        gm.Levels.push_back(layout.ref());
    }
    // Only car1 starts active. The vehicle test relies on this to tell the scene's own state from
    // a choice made through the store.
    for (int i = 1; i <= 4; ++i) {
        GameObject& car = e.create_object("car" + std::to_string(i));
        car.set_active(i == 1);
        gm.Cars.push_back(car.ref());
    }
}

struct ManagerFixture : ::testing::Test {
    void SetUp() override {
        // These are static members and outlive a test, so each test starts by putting them back.
        // Otherwise a failure count or a level left by one test would change the outcome of the
        // next.
        MainMenu::CurrentLevel = 1;
        GameManager::isNext = true;
        GameManager::failedRuns = 0;
        GameManager::failedLevel = 0;
        GameManager::demo = false;
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        engine.scenes().register_scene(1, "Menu", [](Engine& e) { e.create_object("Menu"); });
        engine.scenes().register_scene(2, "Gameplay", build_manager_scene);
    }

    // The level is set before the load because the manager picks its layout from it on starting,
    // and one frame is stepped so that the start has run. Each call loads the scene again, so use
    // the reference returned here and not one from an earlier call. The load is checked with
    // EXPECT because ASSERT needs a function returning void.
    GameManager& start_level(int level) {
        MainMenu::CurrentLevel = level;
        EXPECT_TRUE(engine.scenes().load_now(2));
        engine.step(kFrame);
        return *engine.find_first<GameManager>();
    }
    Store& store() { return engine.store(); }
    // A missing object counts as inactive, so an EXPECT_FALSE on a misspelt name would pass. Being
    // active also depends on the parents, not on the object's own flag alone.
    bool active(const std::string& name) {
        GameObject* o = engine.find_any(name);
        return o != nullptr && o->active_in_hierarchy();
    }
    // There is no null check: the object must exist and carry a Text. Tests on text that comes and
    // goes assert its presence first.
    std::string text(const std::string& name) {
        return engine.find_any(name)->get_component<Text>()->text();
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    Engine engine;
};

TEST_F(ManagerFixture, StartOpensTheChosenLayoutClearsIsNextAndClosesThePanels) {
    start_level(7);
    EXPECT_TRUE(active("Level7"));
    EXPECT_FALSE(active("Level6"));
    EXPECT_FALSE(GameManager::isNext);
    EXPECT_FALSE(active("CompletePanel"));
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_TRUE(active("RateUsPanel")) << "the rate-us panel keeps its scene state";
    // Level 0 has no layout, so none of the fifty opens.
    start_level(0);
    for (int k = 1; k <= 50; ++k) {
        EXPECT_FALSE(active("Level" + std::to_string(k)));
    }
}

TEST_F(ManagerFixture, TheVehicleComesFromTheCarKeysAndTheLastSetKeyWins) {
    start_level(1);
    EXPECT_TRUE(active("car1")) << "no key set: the scene's own states stay";
    EXPECT_FALSE(active("car3"));
    // Both keys are set, and car4 wins over car2 as the later one. It also replaces car1, which
    // the scene had left active. The keys are in the store, so they survive the reload.
    store().write("car2", 1);
    store().write("car4", 1);
    start_level(1);
    EXPECT_FALSE(active("car1"));
    EXPECT_FALSE(active("car2"));
    EXPECT_TRUE(active("car4"));
}

TEST_F(ManagerFixture, CompletingPaysTheCreditAndShowsTheReward) {
    struct Case {
        int level;
        int cash_before;
        std::string shown, balance;
    };
    // Level 7 shows 800 but credits 5000, while level 14 shows and credits the same 800. Levels 0
    // and 51 lie outside 1 to 50 and pay nothing. In the last case 2147483000 + 1000 would pass
    // the largest int, so the balance stops at 2147483647.
    for (const Case& c :
         {Case{7, 0, "800", "5000"}, Case{14, 100, "800", "900"}, Case{0, 40, "0", "40"},
          Case{51, 40, "0", "40"}, Case{50, 2147483000, "1000", "2147483647"}}) {
        store().write("cash", c.cash_before);
        GameManager& gm = start_level(c.level);
        gm.LevelCompleted();
        EXPECT_TRUE(active("CompletePanel")) << c.level;
        EXPECT_EQ(text("rewardedText"), c.shown) << c.level;
        EXPECT_EQ(text("totalscoretext"), c.balance) << c.level;
        EXPECT_EQ(std::to_string(store().read("cash")), c.balance) << c.level;
        EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
    }
}

TEST_F(ManagerFixture, AFinishKeepsTheBestStarsAndTheBestTimeBesideTheReward) {
    struct Finish {
        int stars;
        double seconds;
        int best_stars, best_ms, cash;
    };
    // A worse replay never lowers the best stars; the best time is the quickest finish's.
    const Finish finishes[] = {{2, 20.0, 2, 20000, 5000},
                               {3, 25.5, 3, 20000, 10000},
                               {1, 15.25, 3, 15250, 15000},
                               {2, 30.0, 3, 15250, 20000}};
    // The store is kept between rounds, so each row builds on the one before. Stars and time are
    // judged apart: the second finish raises the stars to 3 but leaves the best time at 20000 ms,
    // and the third earns 1 star yet sets the time to 15250 ms.
    for (const Finish& f : finishes) {
        GameManager& gm = start_level(7);
        // record_finish has to come before LevelCompleted, which is the call that writes the stars
        // and the time to the store.
        gm.record_finish({true, 0.1f, 0.2f, 1.0f, f.seconds}, f.stars, 30.0f);
        gm.LevelCompleted();
        EXPECT_EQ(store().read("Stars7"), f.best_stars) << f.seconds;
        EXPECT_EQ(store().read("BestMs7"), f.best_ms) << f.seconds;
        EXPECT_EQ(store().read("cash"), f.cash) << "stars never change the credit (5000 a time)";
    }
    EXPECT_FALSE(store().exists("Stars6"));
    // A completion with no parked car behind it (the practice yard's way, or a call from a
    // script) pays but keeps no stars.
    GameManager& gm = start_level(8);
    gm.LevelCompleted();
    EXPECT_FALSE(store().exists("Stars8"));
    EXPECT_FALSE(store().exists("BestMs8"));
}

TEST_F(ManagerFixture, TheStarsAndTheRewardAreSavedTogetherOrNotAtAll) {
    // The file system must exist before the store is opened under its name, and must outlive that
    // store.
    test::FailingVfs vfs;
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerbside-stars-" + std::to_string(random()) + std::to_string(random()));
    engine.set_store(Store::open(dir / "progress.sqlite", test::FailingVfs::kName));
    store().write("cash", 100);
    store().write("Stars7", 1);
    GameManager& gm = start_level(7);
    gm.record_finish({true, 0.0f, 0.0f, 0.0f, 12.0}, 3, 30.0f);
    vfs.set_full(true);
    // This store was not told to keep failed writes, so the error reaches the caller. The checks
    // below then find the old cash and stars, with no half of the finish written.
    EXPECT_THROW(gm.LevelCompleted(), StoreWriteError);
    vfs.set_full(false);
    EXPECT_EQ(store().read("cash"), 100);
    EXPECT_EQ(store().read("Stars7"), 1);
    EXPECT_FALSE(store().exists("BestMs7"));
    // The engine belongs to the fixture and outlives vfs, so the store is let go here, before vfs
    // ends and before its directory is deleted.
    engine.set_store(nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(ManagerFixture, AFullDiskAtTheFinishStillOpensThePanelAndPaysOnceSpaceReturns) {
    test::FailingVfs vfs;
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerbside-full-" + std::to_string(random()) + std::to_string(random()));
    const auto file = dir / "progress.sqlite";
    {
        // The block drops this local pointer at once. The engine is then the holder that matters,
        // and set_store(nullptr) further down can really close the file before it is reopened.
        std::shared_ptr<Store> saved = Store::open(file, test::FailingVfs::kName);
        // With this set, a failed write is held for later instead of thrown, so the finish carries
        // on and the panel shows the new balance of 5000 although the disk has not taken it.
        saved->set_keep_failed_writes(true);
        engine.set_store(saved);
    }
    GameManager& gm = start_level(7);
    vfs.set_full(true);
    gm.LevelCompleted();
    EXPECT_TRUE(active("CompletePanel"));
    EXPECT_EQ(text("rewardedText"), "800");
    EXPECT_EQ(text("totalscoretext"), "5000");
    engine.step(kFrame);
    ASSERT_NE(engine.find_any("SaveNoticeText"), nullptr);
    EXPECT_EQ(text("SaveNoticeText"),
              "Progress could not be saved: the disk is full. The game keeps trying and saves it "
              "as soon as it can.");
    EXPECT_TRUE(store().has_pending());
    // The next level opens, and the notice comes back in the new scene.
    gm.CurrentSceneLevels();
    // 45 frames are 0.75 s, enough to pass the half second the next level waits before it loads.
    engine.run_frames(45, kFrame);
    EXPECT_TRUE(active("Level8"));
    EXPECT_NE(engine.find_any("SaveNoticeText"), nullptr);

    vfs.set_full(false);
    engine.run_frames(150, kFrame);  // the waiting changes are retried every two seconds
    EXPECT_FALSE(store().has_pending());
    ASSERT_NE(engine.find_any("SaveNoticeText"), nullptr);
    EXPECT_EQ(text("SaveNoticeText"), "Progress saved.");
    engine.run_frames(200, kFrame);
    EXPECT_EQ(engine.find_any("SaveNoticeText"), nullptr) << "the notice goes once saved";
    engine.set_store(nullptr);
    // Opened without the failing file system's name, so the values are read back from the file
    // itself and not from anything the first store held in memory.
    auto reopened = Store::open(file);
    EXPECT_EQ(reopened->read("cash"), 5000);
    // Finishing level 7 from an empty store moves the count up by one step, to 1, and not to 7.
    EXPECT_EQ(reopened->read("LevelCompleted"), 1);
    reopened.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(ManagerFixture, ProgressRulesOfTheNextLevelAndLevelListButtons) {
    struct Case {
        int level, completed_before;
        const char* op;
        int completed_after, current_after;
    };
    // CurrentSceneLevels adds one while the stored count is not above the level, so 3 on level 3
    // becomes 4. LoadLevels adds one only while the count is below the level, so 2 becomes 3 but 3
    // stays. A count of 5 is left alone by both, and only CurrentSceneLevels moves the current
    // level on.
    const Case cases[] = {
        {3, 2, "CurrentSceneLevels", 3, 4},     {3, 2, "LoadLevels", 3, 3},  // first completion
        {3, 3, "CurrentSceneLevels", 4, 4},     {3, 3, "LoadLevels", 3, 3},  // a replay
        {3, 5, "CurrentSceneLevels", 5, 4},     {3, 5, "LoadLevels", 5, 3},
        {50, 50, "CurrentSceneLevels", 51, 51},  // past the last level
    };
    for (const Case& c : cases) {
        store().write("LevelCompleted", c.completed_before);
        GameManager& gm = start_level(c.level);
        // No frame runs between this call and the checks, so the count and the current level
        // change within the press itself and do not wait for the reload.
        gm.call(c.op);
        EXPECT_EQ(store().read("LevelCompleted"), c.completed_after) << c.op << " " << c.level;
        EXPECT_EQ(MainMenu::CurrentLevel, c.current_after) << c.op;
    }
}

TEST_F(ManagerFixture, NextLevelReloadsHalfASecondLaterAndADoublePressCountsOnce) {
    store().write("LevelCompleted", 2);
    GameManager& gm = start_level(3);
    gm.CurrentSceneLevels();
    // Were this second press counted too, the current level would be 5 and the stored count 4.
    gm.CurrentSceneLevels();
    EXPECT_EQ(MainMenu::CurrentLevel, 4);
    EXPECT_EQ(store().read("LevelCompleted"), 3);
    const int loads = engine.scenes().load_count();
    // At 60 frames a second, 25 frames are about 0.42 s, just short of the half second, and the 10
    // after them bring it to about 0.58 s. The load count then rises by one, not two, for the two
    // presses.
    engine.run_frames(25);
    EXPECT_EQ(engine.scenes().load_count(), loads);
    engine.run_frames(10);
    EXPECT_EQ(engine.scenes().load_count(), loads + 1);
    EXPECT_TRUE(active("Level4"));
    EXPECT_TRUE(engine.system<AudioSystem>()->played("click"));
}

TEST_F(ManagerFixture, FailuresCountRoundInAdsAndEveryExitSetsTheTimeScale) {
    GameManager& gm = start_level(2);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // Time is stopped before each failure, so the scale of 1 read afterwards must come from
        // LevelFailed. The Ads count goes back to 0 on every third failure.
        engine.time().set_time_scale(0.0f);
        gm.LevelFailed();
        EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
        seen.push_back(store().read("Ads"));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_TRUE(active("FailedPanel"));

    gm.Pause();
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_FLOAT_EQ(engine.time().time_scale(), 0.0f);
    gm.Resume();
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);

    struct Exit {
        const char* op;
        int scene;
        float time_scale;
    };
    // Each exit is pressed from a paused game, where the scale is 0. Retry and mainMenu bring it
    // back to 1, while after LoadLevels it is still 0. The scene index is read only after another
    // step.
    for (const Exit& x :
         {Exit{"Retry", 2, 1.0f}, Exit{"mainMenu", 1, 1.0f}, Exit{"LoadLevels", 1, 0.0f}}) {
        GameManager& again = start_level(2);
        again.Pause();
        again.call(x.op);
        EXPECT_FLOAT_EQ(engine.time().time_scale(), x.time_scale) << x.op;
        engine.step(kFrame);
        EXPECT_EQ(engine.scenes().current_index(), x.scene) << x.op;
    }
    // Starting a level clears isNext, and the menu scene here does not touch it, so it was
    // LoadLevels, the last exit pressed, that raised it.
    EXPECT_TRUE(GameManager::isNext);
}

TEST_F(ManagerFixture, RateUsOpensTheStorePageAndLaterClosesItsPanel) {
    GameManager& gm = start_level(1);
    gm.RateUs();
    EXPECT_TRUE(engine.system<AppServices>()->was_opened("https://store.example/kerbside"));
    // The panel is open without any set-up because the manager leaves it as the scene has it, so
    // Later has something to close.
    gm.Later();
    EXPECT_FALSE(active("RateUsPanel"));
}

TEST_F(ManagerFixture, ShowMeIsOfferedFromTheThirdFailureInARowOfOneLevel) {
    int demos = 0;
    // The offer depends on this hook being filled, as the end of the test shows by emptying it.
    run_fields::startDemo = [&demos](Engine&) { ++demos; };
    // The hook outlives the test and its lambda refers to the local demos. Clearing it in a
    // destructor covers an early return as well, and since forget is declared after demos it is
    // destroyed first, so the hook never refers to a dead counter.
    struct Forget {
        ~Forget() {
            run_fields::startDemo = {};
            GameManager::demo = false;
        }
    } forget;
    // Each step is a visit of a level: how it ends, and whether the panel then offers it.
    enum class End { Fail, FailTwice, Finish, Menu, Levels };
    struct Visit {
        int level;
        End end;
        bool offered;
    };
    const Visit visits[] = {
        {3, End::Fail, false},   {3, End::FailTwice, false},  // two contacts count once
        {3, End::Fail, true},    {3, End::Fail, true},        // exactly the third on
        {3, End::Finish, false}, {3, End::Fail, false},       // a finish starts again
        {3, End::Fail, false},   {4, End::Fail, false},       // another level: from 1
        {4, End::Fail, false},   {4, End::Menu, false},       // the menu forgets
        {4, End::Fail, false},   {4, End::Fail, false},      {4, End::Levels, false},
        {4, End::Fail, false},   {4, End::Fail, false},      {4, End::Fail, true},
    };
    int step = 0;
    // Each visit loads a fresh scene with the button off, so an offer can only come from the
    // failure count, which is static and carries over from visit to visit.
    for (const Visit& v : visits) {
        SCOPED_TRACE("visit " + std::to_string(++step));
        GameManager& gm = start_level(v.level);
        switch (v.end) {
            case End::Fail:
                gm.LevelFailed();
                break;
            case End::FailTwice:
                gm.LevelFailed();
                gm.LevelFailed();
                break;
            case End::Finish:
                gm.LevelCompleted();
                break;
            case End::Menu:
                gm.mainMenu();
                break;
            case End::Levels:
                gm.LoadLevels();
                break;
        }
        EXPECT_EQ(active("ShowMe"), v.offered);
    }
    // Pressed: the demonstration starts, once, with its flag up.
    engine.find_first<GameManager>()->ShowMe();
    EXPECT_EQ(demos, 1);
    EXPECT_TRUE(GameManager::demo);
    // A game with no autopilot to start never offers it.
    run_fields::startDemo = {};
    GameManager::demo = false;
    // Level 4 has already failed on three visits running, so the empty hook is what this further
    // failure puts to the test.
    start_level(4).LevelFailed();
    EXPECT_FALSE(active("ShowMe"));
}

}  // namespace
}  // namespace kb
