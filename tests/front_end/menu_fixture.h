#pragma once
// The game's real boot, splash and menu scenes, headless, with an in-memory store; the
// gameplay scene is a bare stand-in so that starting a level is quick. A fake Quorin network
// shows the showroom's video on request and answers when the test says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/quorin_network.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "front_end/main_menu.h"
#include "level_play/game_manager.h"
#include "scenes/scene_list.h"

namespace kb::test {

class FakeQuorin : public EngineSystem, public QuorinNetwork {
  public:
    bool ready = true;
    std::vector<std::string> shown;

    void initialize(const std::string&, bool) override {}
    bool is_ready(const std::string& placement) const override {
        return ready && placement == "rewardedVideo";
    }
    void show() override {}
    void show(const std::string& placement, QuorinShowOptions options) override {
        shown.push_back(placement);
        pending_.push_back(std::move(options));
    }
    // Reports the outcome of the oldest video on show, `times` times over (a network that
    // answers twice must still pay once).
    void answer(QuorinShowResult result, int times = 1) {
        ASSERT_FALSE(pending_.empty());
        QuorinShowOptions options = std::move(pending_.front());
        pending_.erase(pending_.begin());
        for (int i = 0; i < times; ++i) {
            options.resultCallback(result);
        }
    }

  private:
    std::vector<QuorinShowOptions> pending_;
};

class MenuFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        // Added ahead of the game's own networks, so that the menu finds the fake first.
        quorin_ = &engine.add_system<FakeQuorin>();
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
        engine.scenes().register_scene(2, "Gameplay", [](Engine& e) { e.create_object("Level"); });
    }
    // Opens the menu scene and runs its first frame.
    MainMenu& open_menu() {
        EXPECT_TRUE(engine.scenes().load_now(1)) << engine.scenes().last_error();
        engine.step(kFrame);
        return *engine.find_first<MainMenu>();
    }
    // Opens the menu scene and its showroom, and runs a frame of its display.
    MainMenu& open_showroom() {
        MainMenu& menu = open_menu();
        menu.Play();
        engine.step(kFrame);
        return menu;
    }
    FakeQuorin& quorin() { return *quorin_; }
    void frames(int n) { engine.run_frames(n, kFrame); }
    Store& store() { return engine.store(); }
    bool open(const std::string& name) {
        GameObject* o = engine.find_any(name);
        EXPECT_NE(o, nullptr) << name;
        return o != nullptr && o->active_self();
    }
    bool shown(const std::string& name) {
        GameObject* o = engine.find_any(name);
        EXPECT_NE(o, nullptr) << name;
        return o != nullptr && o->active_in_hierarchy();
    }
    std::string text(const std::string& name) {
        return engine.find_any(name)->get_component<Text>()->text();
    }
    Button& button(const std::string& name) {
        return *engine.find_any(name)->get_component<Button>();
    }
    // The menu's five panels, in the order of the back rules, as a string of open flags.
    std::string panels() {
        std::string s;
        for (const char* p :
             {"CarsSelection", "LevelsSelection", "SettingPanel", "ExitPanel", "MenuPanel"}) {
            s += open(p) ? '1' : '0';
        }
        return s;
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    Engine engine;

  private:
    FakeQuorin* quorin_ = nullptr;
};

}  // namespace kb::test
