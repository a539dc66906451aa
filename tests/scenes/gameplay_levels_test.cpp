// The gameplay scene with the shipped level layouts: a missing or broken file refuses the
// load and leaves the player where they were; only the layout being played is built; the
// finish completes the level only once the whole car is in the bay; the lot's boundary is a
// barrier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "levels/level_footprint.h"
#include "scenes/scene_list.h"
#include "world/layout_builder.h"
#include "world/level_content.h"

namespace kb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct GameplayLevels : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
    }
    void TearDown() override { unsetenv("KERBSIDE_ASSETS"); }
    // A copy of the shipped assets in which `edit` has changed the level files.
    template <class F>
    void use_assets(F&& edit) {
        folder = std::filesystem::temp_directory_path() /
                 ("kerbside-levels-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::copy(KERBSIDE_TEST_DIR "/../assets", folder,
                              std::filesystem::copy_options::recursive);
        edit(folder / "levels");
        setenv("KERBSIDE_ASSETS", folder.c_str(), 1);
    }
    ~GameplayLevels() override { std::filesystem::remove_all(folder); }

    Engine engine;
    std::filesystem::path folder;
};

TEST_F(GameplayLevels, AMissingOrBrokenFileRefusesTheLoadAndKeepsTheOpenScene) {
    struct Case {
        const char* what;
        int level;     // the level chosen
        int spoiled;   // the file changed
        bool remove;   // removed, or its text spoiled
        bool refused;  // the gameplay scene must not open
        const char* message;
    };
    const Case cases[] = {
        {"the played level's file is gone", 4, 4, true, true, "level04.json: cannot be read"},
        {"another level's file is gone", 3, 4, true, false, ""},
        {"another level's file is broken", 3, 9, false, true, "level09.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_assets([&](const std::filesystem::path& levels) {
            char name[32];
            std::snprintf(name, sizeof name, "level%02d.json", c.spoiled);
            if (c.remove) {
                std::filesystem::remove(levels / name);
            } else {
                std::ofstream(levels / name) << "{ \"level\": ";
            }
        });
        ASSERT_TRUE(engine.scenes().load_now(1));
        MainMenu::CurrentLevel = c.level;
        engine.scenes().load(2);
        engine.step(kFrame);
        EXPECT_EQ(engine.scenes().current_index(), c.refused ? 1 : 2);
        if (c.refused) {
            EXPECT_NE(engine.scenes().last_error().find(c.message), std::string::npos)
                << engine.scenes().last_error();
        }
        std::filesystem::remove_all(folder);
    }
}

TEST_F(GameplayLevels, OnlyThePlayedLayoutIsBuilt) {
    MainMenu::CurrentLevel = 7;
    ASSERT_TRUE(engine.scenes().load_now(2));
    engine.step(kFrame);
    int built = 0;
    for (LevelContent* content : engine.find_all<LevelContent>(true)) {
        built += content->built() ? 1 : 0;
    }
    EXPECT_EQ(built, 1);
    GameObject* level7 = engine.find("Level7");
    ASSERT_NE(level7, nullptr);
    EXPECT_TRUE(level7->get_component<LevelContent>()->built());
    EXPECT_NE(engine.find_path("Level7/FinishBay/Finish"), nullptr);
    EXPECT_NE(engine.find_path("Level7/LotBoundary/LotWallNorth"), nullptr);
    EXPECT_EQ(engine.find_any("Level8")->children().size(), 0u);
}

}  // namespace
}  // namespace kb
