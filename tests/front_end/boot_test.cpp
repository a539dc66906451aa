// From launch to the menu: the boot steps and keys, the 0.1 s and 7 s hand-overs, and the
// music object that survives once per run.
#include <gtest/gtest.h>

#include "engine/app_services/app_services.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/slider.h"
#include "front_end/sound_not_destroy.h"
#include "menu_fixture.h"

namespace kb::test {
namespace {

using BootTest = MenuFixture;

TEST_F(BootTest, BootResetsTheRunKeysKeepsProgressAndOpensTheSplashAfterATenth) {
    store().write("cash", 4321);
    store().write("LevelCompleted", 7);
    store().write("car3", 1);
    store().write("CLevel", 9);
    store().write("Main", 0);
    store().write("Check_Sound", 0);
    engine.time().set_time_scale(0.25f);
    ASSERT_TRUE(engine.scenes().load_now(0));
    engine.step(kFrame);

    auto* app = engine.system<AppServices>();
    EXPECT_EQ(app->vsync_count(), 0);
    EXPECT_EQ(app->target_frame_rate(), 60);
    EXPECT_EQ(engine.time().time_scale(), 1.0f);
    const std::pair<const char*, int> keys[] = {
        {"CLevel", 0},      {"Levels", 0},  {"Main", 1},           {"Restart1", 0},
        {"Check_Sound", 1}, {"cash", 4321}, {"LevelCompleted", 7}, {"car3", 1}};
    for (const auto& [key, value] : keys) {
        EXPECT_EQ(store().read(key), value) << key;
    }
    // 0.1 s: six frames at 60 a second; the splash is open by the end of the frame after.
    frames(4);
    EXPECT_EQ(engine.scenes().current_name(), "Boot");
    frames(3);
    EXPECT_EQ(engine.scenes().current_name(), "Scene01");
}

TEST_F(BootTest, SplashRunsItsFullSevenSecondsThenOpensTheMenu) {
    ASSERT_TRUE(engine.scenes().load_now("Scene01"));
    frames(7 * 60 - 2);
    EXPECT_EQ(engine.scenes().current_name(), "Scene01");
    frames(4);
    EXPECT_EQ(engine.scenes().current_index(), 1);
    EXPECT_NE(engine.find_first<MainMenu>(), nullptr);
}

TEST_F(BootTest, MusicSurvivesOncePerRunAndASecondVisitsCopyGoesWithItsScene) {
    ASSERT_TRUE(engine.scenes().load_now(0));
    frames(8);
    ASSERT_EQ(engine.scenes().current_name(), "Scene01");
    EXPECT_EQ(store().read("Check_Sound"), 0);
    GameObject* music = engine.find("MenuMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->keep_across_loads());
    EXPECT_TRUE(music->get_component<AudioSource>()->is_playing());

    ASSERT_TRUE(engine.scenes().load_now(1));
    ASSERT_TRUE(engine.scenes().load_now("Scene01"));  // a second visit: two side by side
    auto copies = [this] {
        int n = 0;
        for (const auto& o : engine.objects()) {
            n += (!o->is_destroyed() && o->name() == "MenuMusic") ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(copies(), 2);
    EXPECT_EQ(store().read("Check_Sound"), 0);
    ASSERT_TRUE(engine.scenes().load_now(1));
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(engine.find("MenuMusic"), music);
}

// The settings slider sets the surviving music's own volume, which is not remembered: every
// visit of the menu starts the slider and the music from the scene's value again, and the
// player's stored music gain sits over it untouched.
TEST_F(BootTest, EveryMenuVisitStartsTheVolumeFromTheScenesValue) {
    ASSERT_TRUE(engine.scenes().load_now(0));
    frames(8);
    ASSERT_TRUE(engine.scenes().load_now(1));
    frames(1);
    AudioSource& music = *engine.find("MenuMusic")->get_component<AudioSource>();
    MainMenu& menu = *engine.find_first<MainMenu>();
    ASSERT_EQ(menu.volumeAudio.get(), &music);
    const float scene_value = menu.volumeSlider->value();
    EXPECT_FLOAT_EQ(music.volume(), scene_value);
    engine.system<AudioSystem>()->set_mixer({1.0f, 0.5f, 1.0f});
    menu.volumeSlider->set_value(0.2f);
    EXPECT_FLOAT_EQ(music.volume(), 0.2f);
    EXPECT_FLOAT_EQ(engine.system<AudioSystem>()->voice_gain(music), 0.1f) << "under the gain";

    ASSERT_TRUE(engine.scenes().load_now(1));  // back from a level, say
    frames(1);
    MainMenu& again = *engine.find_first<MainMenu>();
    EXPECT_FLOAT_EQ(again.volumeSlider->value(), scene_value);
    EXPECT_FLOAT_EQ(music.volume(), scene_value);
    EXPECT_FLOAT_EQ(engine.system<AudioSystem>()->mixer().music, 0.5f);
}

TEST_F(BootTest, OnlyTheTokenValueOneMakesTheObjectSurvive) {
    for (int token : {0, 2, -1}) {
        store().write("Check_Sound", token);
        GameObject& o = engine.create_object("Sound" + std::to_string(token));
        o.add_component<SoundNotDestroy>();
        EXPECT_FALSE(o.keep_across_loads()) << token;
        EXPECT_EQ(store().read("Check_Sound"), token);
    }
}

}  // namespace
}  // namespace kb::test
