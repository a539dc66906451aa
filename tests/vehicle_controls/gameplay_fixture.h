#pragma once
// The real gameplay scene of level 1, headless, with an in-memory store: for driving the car
// through its on-screen controls, keys and pad.
#include <gtest/gtest.h>

#include <string>

#include "cameras/camera_control.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "front_end/main_menu.h"
#include "scenes/gameplay_scene.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb::test {

class GameplayFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_gameplay_scene(engine);
    }

    // Opens level `level` with the store as set so far, and lets the car settle.
    void open(int level = 1, int frames = 30) {
        MainMenu::CurrentLevel = level;
        ASSERT_TRUE(engine.scenes().load_now(2)) << engine.scenes().last_error();
        engine.run_frames(frames);
    }
    void frames(int n) { engine.run_frames(n); }
    void seconds(float s) { engine.run_frames(static_cast<int>(s * 60.0f + 0.5f)); }
    Input& input() { return *engine.system<Input>(); }
    GameObject& object(const std::string& name) {
        GameObject* o = engine.find(name);
        if (o == nullptr) {
            o = engine.find_any(name);
        }
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool active(const std::string& name) {
        GameObject* o = engine.find_any(name);
        return o != nullptr && o->active_in_hierarchy();
    }
    Button& button(const std::string& name) { return *object(name).get_component<Button>(); }

    Engine engine;
};

}  // namespace kb::test
