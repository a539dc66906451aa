// The gameplay scene's result and pause panels: their buttons call the level manager, and the
// last level's completion panel offers no next level.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "front_end/main_menu.h"
#include "level_play/game_manager.h"
#include "screens/gameplay_panels.h"

namespace kb::test {
namespace {

struct GameplayPanelsTest : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
    }

    // The buttons on a panel, by the operation each calls, in their order on screen.
    std::vector<std::string> bindings(const std::string& panel) {
        std::vector<std::string> ops;
        GameObject* card = engine.find_any(panel)->find_child("Card");
        for (GameObject* child : card->children()) {
            if (const Button* b = child->get_component<Button>()) {
                for (const OpBinding& binding : b->click_bindings()) {
                    ops.push_back(binding.op());
                }
            }
        }
        return ops;
    }

    Engine engine;
};

TEST_F(GameplayPanelsTest, PanelsCarryTheirButtonsAndLevel50HasNoNext) {
    using Ops = std::vector<std::string>;
    for (int level : {1, 49, 50}) {
        SCOPED_TRACE(level);
        MainMenu::CurrentLevel = level;
        GameObject& root = engine.create_object("GameManager");
        GameManager& manager = root.add_component<GameManager>();
        build_gameplay_panels(engine, manager);
        const Ops complete =
            level < 50 ? Ops{"CurrentSceneLevels", "Retry", "LoadLevels", "mainMenu", "WatchReplay"}
                       : Ops{"Retry", "LoadLevels", "mainMenu", "WatchReplay"};
        EXPECT_EQ(bindings("CompletePanel"), complete);
        EXPECT_EQ(bindings("FailedPanel"), (Ops{"Retry", "LoadLevels", "mainMenu", "ShowMe"}));
        // The pause panel also switches the parking aids and opens the controls and the
        // options screens.
        EXPECT_EQ(bindings("PausePanel"), (Ops{"ToggleSensors", "ToggleGuideLines", "Resume",
                                               "Retry", "mainMenu", "Open", "Open"}));
        EXPECT_EQ(manager.CompletePanel->name(), "CompletePanel");
        EXPECT_EQ(manager.PausePanel->name(), "PausePanel");
        const std::vector<std::shared_ptr<GameObject>> made = engine.objects();
        for (const auto& o : made) {
            if (!o->is_destroyed() && o->parent() == nullptr) {
                engine.destroy_immediate(*o);
            }
        }
    }
}

}  // namespace
}  // namespace kb::test
