// The options screen from the menu's settings panel, driven by keys: each option applies at
// once (the mixer, the interface scale, the parking aids, what the window follows), is
// written to the settings file and read back the same; Defaults brings the game's values back
// but leaves the key bindings; Escape and the pad's B close the screen alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "engine/settings/settings_file.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "menu_fixture.h"
#include "screens/options_screen.h"
#include "vehicle_controls/parking_sensors.h"
#include "vehicle_controls/reverse_guide.h"
#include "world/scene_looks.h"

namespace kb::test {
namespace {

class OptionsScreenTest : public MenuFixture {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kerbside-options-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        file = folder / "settings.json";
        settings = &engine.add_system<GameSettings>(Settings{}, file);
        MenuFixture::SetUp();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ParkingSensors::enabled = ReverseGuide::enabled = BayOutlineAid::enabled = true;
    }
    std::string focused() {
        GameObject* o = engine.system<UiSystem>()->focused();
        return o != nullptr ? o->name() : "(none)";
    }
    void key(const std::string& name) {
        input().push_key(name, true);
        frames(1);
        input().push_key(name, false);
        frames(1);
    }
    // Moves the focus with Tab until it rests on `name`.
    void tab_to(const std::string& name) {
        for (int i = 0; i < 20 && focused() != name; ++i) {
            key("tab");
        }
        ASSERT_EQ(focused(), name);
    }
    Input& input() { return *engine.system<Input>(); }
    OptionsScreen& open_options() {
        open_menu();
        frames(1);
        engine.find_first<MainMenu>()->Setting();
        frames(1);
        tab_to("Options");
        key("return");
        EXPECT_TRUE(open("OptionsPanel"));
        return *engine.find_first<OptionsScreen>();
    }
    std::string caption(const std::string& button) {
        return engine.find_any(button + "Label")->get_component<Text>()->text();
    }
    Settings on_disk() {
        const SettingsLoad loaded = load_settings_file(file);
        EXPECT_EQ(loaded.problem, "");
        return loaded.settings;
    }

    std::filesystem::path folder;
    std::filesystem::path file;
    GameSettings* settings = nullptr;
};

TEST_F(OptionsScreenTest, EachOptionAppliesAtOnceAndIsRemembered) {
    open_options();
    EXPECT_EQ(focused(), "MasterSlider");
    AudioSystem& audio = *engine.system<AudioSystem>();
    // Left on a slider steps it down; the mixer follows at once, the file once it rests.
    key("left");
    EXPECT_FLOAT_EQ(settings->settings().master_volume, 0.9f);
    EXPECT_FLOAT_EQ(audio.mixer().master, 0.9f);
    EXPECT_FALSE(std::filesystem::exists(file)) << "not while the slider moves";
    frames(40);
    EXPECT_FLOAT_EQ(on_disk().master_volume, 0.9f);
    key("down");
    key("left");
    key("left");
    EXPECT_FLOAT_EQ(audio.mixer().music, 0.8f);

    // The buttons step through their choices; each is saved as it changes.
    struct Step {
        const char* button;
        const char* caption;
        bool (*applied)(const Settings&, const UiSystem&);
    };
    const Step steps[] = {
        {"NextQuality", "Low",
         [](const Settings& s, const UiSystem&) { return s.quality == "low"; }},
        {"ToggleFullscreen", "On", [](const Settings& s, const UiSystem&) { return s.fullscreen; }},
        {"NextWindowSize", "1600 x 900",
         [](const Settings& s, const UiSystem&) { return s.window_width == 1600; }},
        {"ToggleVsync", "On", [](const Settings& s, const UiSystem&) { return s.vsync; }},
        {"NextInterfaceScale", "110 %",
         [](const Settings&, const UiSystem& ui) { return ui.interface_scale() == 1.1f; }},
        {"ToggleSensors", "Off",
         [](const Settings&, const UiSystem&) { return !ParkingSensors::enabled; }},
        {"ToggleGuideLines", "Off",
         [](const Settings&, const UiSystem&) { return !ReverseGuide::enabled; }},
        {"ToggleBayOutline", "Off",
         [](const Settings&, const UiSystem&) { return !BayOutlineAid::enabled; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        tab_to(s.button);
        key("return");
        EXPECT_EQ(caption(s.button), s.caption);
        EXPECT_TRUE(s.applied(settings->settings(), *engine.system<UiSystem>()));
        EXPECT_EQ(on_disk(), settings->settings()) << "written at once";
    }
    const Settings chosen = on_disk();
    EXPECT_EQ(chosen.interface_scale, 110);
    EXPECT_FALSE(chosen.parking_sensors);
    EXPECT_FLOAT_EQ(chosen.music_volume, 0.8f);

    // Escape closes the screen alone; the settings panel beneath stays open.
    key("escape");
    frames(1);
    EXPECT_FALSE(open("OptionsPanel"));
    EXPECT_TRUE(open("SettingPanel"));
}

TEST_F(OptionsScreenTest, DefaultsComeBackButTheKeyBindingsStay) {
    ASSERT_EQ(settings->edit().bindings.add_key(DriveAction::Brake, scancode_from_name("K")), "");
    OptionsScreen& screen = open_options();
    screen.NextQuality();
    screen.ToggleSensors();
    screen.NextInterfaceScale();
    screen.musicSlider->set_value(0.1f);
    tab_to("OptionsDefaults");
    key("return");
    Settings expected;
    expected.bindings = settings->settings().bindings;
    EXPECT_EQ(settings->settings(), expected);
    EXPECT_EQ(settings->settings().bindings.key_owner(scancode_from_name("K")), DriveAction::Brake);
    EXPECT_TRUE(ParkingSensors::enabled);
    EXPECT_FLOAT_EQ(screen.musicSlider->value(), 1.0f) << "the sliders show it";
    EXPECT_EQ(caption("NextQuality"), "Auto");
    EXPECT_EQ(on_disk(), expected);
    // The pad's B closes it, as Escape does.
    input().push_pad_button(0, "b", true);
    frames(2);
    input().push_pad_button(0, "b", false);
    frames(1);
    EXPECT_FALSE(open("OptionsPanel"));
    EXPECT_TRUE(open("SettingPanel"));
}

// A slider still moving when the scene goes is saved all the same.
TEST_F(OptionsScreenTest, AChangeNotYetSavedIsSavedWhenTheScreenGoes) {
    OptionsScreen& screen = open_options();
    screen.effectsSlider->set_value(0.3f);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(engine.scenes().load_now(1));
    EXPECT_FLOAT_EQ(on_disk().effects_volume, 0.3f);
}

}  // namespace
}  // namespace kb::test
