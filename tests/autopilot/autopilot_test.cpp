// The autopilot in the real gameplay scene: it finishes a level through the player's own
// controls, and with the car's controller switched off it cannot move the car at all (it never
// pushes the physics itself), so the level runs out of time.
#include <gtest/gtest.h>

#include "app/autopilot/autopilot.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "scenes/scene_list.h"
#include "vehicle_controls/car_controller.h"

namespace kb {
namespace {

struct AutopilotRun : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
        ASSERT_TRUE(engine.scenes().load_now(0));
        GameObject& object = engine.create_object("Autopilot");
        object.set_keep_across_loads(true);
        pilot = &object.add_component<Autopilot>();
    }
    template <class F>
    void run(F&& each_frame) {
        for (int frame = 0; frame < 60 * 120 && !pilot->done(); ++frame) {
            engine.step(1.0f / 60.0f);
            each_frame();
        }
    }

    Engine engine;
    Autopilot* pilot = nullptr;
};

TEST_F(AutopilotRun, FinishesALevelThroughThePlayersControls) {
    pilot->levels = {21};
    bool reversed = false;
    run([&] { reversed = reversed || CarController::reverse; });
    ASSERT_EQ(pilot->runs().size(), 1u);
    const LevelRun& run = pilot->runs()[0];
    EXPECT_TRUE(run.finished) << run_line(run);
    EXPECT_TRUE(reversed) << "level 21 is parked in reverse, with the gear a player selects";
    EXPECT_GT(run.closest, 0.2f);
    EXPECT_LT(run.overhang, 0.01f);
    EXPECT_GE(run.stars, 2) << "parked within the par time";
    EXPECT_EQ(engine.store().read("cash"), 500) << "level 21 pays its reward";
}

TEST_F(AutopilotRun, WithoutTheCarsControllerTheCarStaysWhereItIs) {
    pilot->levels = {1};
    Vec3 start{0.0f};
    bool seen = false;
    run([&] {
        if (CarController* car = engine.find_first<CarController>()) {
            car->set_enabled(false);
            if (!seen) {
                start = car->transform().position();
                seen = true;
            }
            EXPECT_LT(glm::length(car->transform().position() - start), 0.05f);
        }
    });
    ASSERT_EQ(pilot->runs().size(), 1u);
    EXPECT_TRUE(pilot->runs()[0].timed_out);
    EXPECT_FALSE(pilot->runs()[0].finished);
}

}  // namespace
}  // namespace kb
