// The finish bay's judge in the gameplay scene on level 1: the green outline shows while the
// car is wholly inside the lines, the column over the bay rises with the hold, and both go
// when the car leaves; the stars and the panel's figures follow how it was parked.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "front_end/main_menu.h"
#include "level_play/level_complete.h"
#include "scenes/scene_list.h"

namespace kb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct BayOnLevel1 : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        engine.store().write("car1", 1);
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
        MainMenu::CurrentLevel = 1;
        ASSERT_TRUE(engine.scenes().load_now(2));
        engine.run_frames(30, kFrame);
        car = engine.find("car1");
        ASSERT_NE(car, nullptr);
        outline = engine.find_path("Level1/FinishBay/HoldLook/HoldOutline");
        column = engine.find_path("Level1/FinishBay/HoldLook/HoldColumn");
        ASSERT_NE(outline, nullptr);
        ASSERT_NE(column, nullptr);
    }
    void TearDown() override { MainMenu::CurrentLevel = 0; }

    // Puts the car at rest at (x, z) of the world, facing +z like the bay.
    void put_car(float x, float z) {
        const float y = car->transform().position().y;
        car->transform().set_position({x, y, z});
        car->transform().set_euler_angles({0, 0, 0});
        RigidBody& body = *car->get_component<RigidBody>();
        body.set_velocity({0, 0, 0});
        body.set_angular_velocity({0, 0, 0});
    }
    float column_height() { return column->transform().local_scale().y; }

    Engine engine;
    GameObject* car = nullptr;
    GameObject* outline = nullptr;
    GameObject* column = nullptr;
};

TEST_F(BayOnLevel1, TheOutlineAndTheColumnShowTheHold) {
    EXPECT_FALSE(outline->active_in_hierarchy()) << "the car starts far from the bay";
    EXPECT_FALSE(column->active_in_hierarchy());
    put_car(0.0f, 8.8f);  // level 1's bay centre
    engine.run_frames(15, kFrame);
    EXPECT_TRUE(outline->active_in_hierarchy());
    EXPECT_TRUE(column->active_in_hierarchy());
    const float part_way = column_height();
    EXPECT_GT(part_way, 0.1f);
    EXPECT_FALSE(engine.find_any("FinishCamera")->active_in_hierarchy())
        << "0.25 s is not yet the hold";
    // Out of the bay before the hold is done: both go, and the hold starts over.
    put_car(0.0f, 0.0f);
    engine.run_frames(3, kFrame);
    EXPECT_FALSE(outline->active_in_hierarchy());
    EXPECT_FALSE(column->active_in_hierarchy());
    put_car(0.0f, 8.8f);
    engine.run_frames(60, kFrame);
    EXPECT_TRUE(engine.find_any("FinishCamera")->active_in_hierarchy());
    EXPECT_GT(column_height(), part_way) << "a full column once parked";
    const LevelComplete& judge = *engine.find_first<LevelComplete>();
    EXPECT_NEAR(judge.result().across, 0.0f, 0.02f);
    EXPECT_NEAR(judge.result().along, 0.0f, 0.05f);
    EXPECT_EQ(judge.stars(), 3);
    engine.run_frames(250, kFrame);
    EXPECT_TRUE(engine.find_any("CompletePanel")->active_in_hierarchy());
    EXPECT_EQ(engine.store().read("Stars1"), 3);
    EXPECT_GT(engine.store().read("BestMs1"), 0);
}

TEST_F(BayOnLevel1, OffCentreInsideTheLinesEarnsTwoStars) {
    put_car(0.5f, 8.8f);
    engine.run_frames(60, kFrame);
    ASSERT_TRUE(engine.find_any("FinishCamera")->active_in_hierarchy());
    const LevelComplete& judge = *engine.find_first<LevelComplete>();
    EXPECT_NEAR(judge.result().across, 0.5f, 0.02f);
    EXPECT_EQ(judge.stars(), 2) << "the finish and the par time, not accuracy";
}

TEST_F(BayOnLevel1, OverTheSideLineNeverCounts) {
    put_car(0.8f, 8.8f);  // the car's side 0.1 m past the left line's inner edge tolerance
    engine.run_frames(120, kFrame);
    EXPECT_FALSE(outline->active_in_hierarchy());
    EXPECT_FALSE(engine.find_any("FinishCamera")->active_in_hierarchy());
}

}  // namespace
}  // namespace kb
