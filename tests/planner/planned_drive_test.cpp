// Plans driven through the real gameplay scene: the autopilot follows the planner's route
// with the player's own controls and the car parks under the parking rule, in a bay reversed
// into and in a kerbside gap.
#include <gtest/gtest.h>

#include "app/autopilot/autopilot.h"
#include "app/autopilot/plan_levels.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "scenes/scene_list.h"
#include "vehicle_controls/car_controller.h"

namespace kb {
namespace {

TEST(PlannedDrive, TheAutopilotParksAlongAPlannedRoute) {
    const int levels[] = {21, 29};  // reverse into a bay; reverse into a kerbside gap
    Engine engine;
    engine.set_store(Store::open_in_memory());
    install_services(engine, ServiceOptions{true, true, {}, false});
    register_scenes(engine);
    ASSERT_TRUE(engine.scenes().load_now(0));
    GameObject& object = engine.create_object("Autopilot");
    object.set_keep_across_loads(true);
    Autopilot& pilot = object.add_component<Autopilot>();
    for (int level : levels) {
        const LevelPlan plan = plan_level(level);
        ASSERT_TRUE(plan.plan.found) << "level " << level << ": " << plan.plan.reason;
        pilot.levels.push_back(level);
        pilot.routes[level] = plan.plan.route;
    }
    bool reversed = false;
    for (int frame = 0; frame < 60 * 200 && !pilot.done(); ++frame) {
        engine.step(1.0f / 60.0f);
        reversed = reversed || CarController::reverse;
    }
    ASSERT_TRUE(pilot.done());
    ASSERT_EQ(pilot.runs().size(), 2u);
    for (const LevelRun& run : pilot.runs()) {
        SCOPED_TRACE(run_line(run));
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.touched);
        EXPECT_LE(run.overhang, 0.05f) << "parked within the lines' tolerance";
        EXPECT_GE(run.stars, 1);
    }
    EXPECT_TRUE(reversed);
}

TEST(PlannedDrive, ADriveThatFailsIsPlannedAgainWithTheNextTry) {
    Engine engine;
    engine.set_store(Store::open_in_memory());
    install_services(engine, ServiceOptions{true, true, {}, false});
    register_scenes(engine);
    ASSERT_TRUE(engine.scenes().load_now(0));
    // The first try plans turns far tighter than the car can follow, at no margin: its drive
    // fails, and the level is planned again with the second.
    plan::PlanSettings settings = autopilot_plan_settings();
    settings.attempts = {{1.0, 0.0, false}, {6.0, 0.45, true}};
    testing::internal::CaptureStdout();
    const std::shared_ptr<AutopilotOutcome> outcome = install_plan_levels(engine, {13}, settings);
    for (int frame = 0; frame < 60 * 300 && !outcome->done; ++frame) {
        engine.step(1.0f / 60.0f);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(outcome->done) << out;
    EXPECT_NE(out.find("level 13: planned again with plan 2"), std::string::npos) << out;
    EXPECT_NE(out.find("1 of 1 levels proven"), std::string::npos) << out;
    EXPECT_EQ(outcome->exit_code, 0) << out;
}

TEST(PlannedDrive, TheTableSaysWhatWasProvenAndWhatWasNot) {
    LevelPlan parked;
    parked.level = 3;
    parked.plan.found = true;
    parked.planned_seconds = 10.0f;
    parked.hand_seconds = 12.0f;
    LevelPlan boxed;
    boxed.level = 4;
    boxed.plan.reason = "the car does not fit in the bay 0.14 m clear of every barrier";
    LevelPlan crashed;
    crashed.level = 5;
    crashed.plan.found = true;
    LevelRun parked_run;
    parked_run.level = 3;
    parked_run.finished = true;
    parked_run.stars = 3;
    LevelRun crashed_run;
    crashed_run.level = 5;
    crashed_run.touched = true;
    const std::string table = plan_table({parked, boxed, crashed}, {parked_run, crashed_run});
    EXPECT_NE(table.find("1 of 3 levels proven"), std::string::npos) << table;
    EXPECT_NE(table.find("shorter than its own route"), std::string::npos) << table;
    EXPECT_NE(table.find("not proven: 4 (no route: the car does not fit in the bay"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("5 (the drive touched)"), std::string::npos) << table;
}

}  // namespace
}  // namespace kb
