// A player's own layout played in the gameplay scene: it is the layout built and switched on,
// the menu's chosen level stays as it was, the finish panel has no Next, and finishing and
// leaving it change neither "LevelCompleted" nor "cash"; its best goes under its own keys.
#include <gtest/gtest.h>

#include "editor/level_editor.h"
#include "editor/own_level_play.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "level_play/game_manager.h"
#include "level_play/park_stars.h"
#include "scenes/scene_list.h"

namespace kb {
namespace {

struct OwnLevelPlay : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
        engine.store().write_all({{"cash", 250}, {"LevelCompleted", 3}, {"Stars4", 2}});
        MainMenu::CurrentLevel = 4;
    }
    void TearDown() override {
        clear_own_level();
        MainMenu::CurrentLevel = 0;
    }
    GameManager& manager() {
        GameObject* root = engine.find("GameManager");
        EXPECT_NE(root, nullptr);
        return *root->get_component<GameManager>();
    }
    Engine engine;
};

TEST_F(OwnLevelPlay, FinishingAndLeavingAnOwnLayoutChangesNoProgressButItsOwnBest) {
    LevelEditor editor("lot-3");
    ASSERT_TRUE(editor.place(0, 5.0f, 0.0f));
    LevelLayout layout = editor.layout();
    // Even a hand-made file's progress zones are left out of an own layout's play.
    layout.pref_zones.push_back({"Lock9", {Vec3(0.0f, 0.0f, 12.0f), Vec3(2.0f), 0.0f}});
    choose_own_level(layout);
    ASSERT_TRUE(engine.scenes().load_now(2)) << engine.scenes().last_error();
    engine.step(1.0f / 60.0f);

    GameObject* own = engine.find("Level0");
    ASSERT_NE(own, nullptr) << "the own layout is built";
    EXPECT_TRUE(own->active_self());
    EXPECT_EQ(engine.find("Level4"), nullptr) << "the menu's level is not switched on";
    EXPECT_EQ(engine.find_any("PrefZone1"), nullptr);
    EXPECT_EQ(engine.find_any("CurrentSceneLevels"), nullptr) << "no Next on the panel";
    EXPECT_NE(engine.find_any("LoadLevels"), nullptr);

    // A three-star finish, then every way off the finish panel.
    ParkResult parked;
    parked.parked = true;
    parked.seconds = 21.4;
    manager().record_finish(parked, 3, 30.0f);
    manager().LevelCompleted();
    manager().CurrentSceneLevels();
    for (int frame = 0; frame < 90; ++frame) {
        engine.step(1.0f / 60.0f);
    }
    Store& store = engine.store();
    EXPECT_EQ(store.read(own_stars_key("lot-3")), 3);
    EXPECT_EQ(store.read(own_best_ms_key("lot-3")), 21400);
    manager().LoadLevels();
    engine.step(1.0f / 60.0f);
    EXPECT_EQ(engine.scenes().current_name(), "Menu");

    EXPECT_EQ(store.read("cash"), 250);
    EXPECT_EQ(store.read("LevelCompleted"), 3);  // the level list's rule would open 4
    EXPECT_EQ(store.read("Stars4"), 2);
    EXPECT_EQ(store.read("Lock9"), 0);
    EXPECT_EQ(MainMenu::CurrentLevel, 4);

    // Choosing a shipped level afterwards plays that level, not the own layout.
    run_fields::OwnLevel.clear();
    ASSERT_TRUE(engine.scenes().load_now(2));
    engine.step(1.0f / 60.0f);
    EXPECT_EQ(engine.find("Level0"), nullptr);
    ASSERT_NE(engine.find("Level4"), nullptr);
    EXPECT_TRUE(engine.find("Level4")->active_self());
    EXPECT_NE(engine.find_any("CurrentSceneLevels"), nullptr);
}

}  // namespace
}  // namespace kb
